/*
 * Implements the Prompter interface with Qt's standard dialogs: message boxes, file and folder
 * pickers, opening a document through the desktop, modal dialogs, a busy notice that is not modal,
 * and a progress window. Every dialog gets its parent from parentWidget, which falls back to the
 * application's active window when no parent was set, so prompts open over the window the user is
 * working in. The Icon and Buttons values of Prompter map one to one onto QMessageBox icons and
 * standard buttons, and the pressed button is mapped back to an Answer.
 */
#include "framework/qtprompter.h"

#include "framework/progresswindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

QWidget *QtPrompter::parentWidget() const
{
    // When no parent was set and no window is active, this yields nullptr and the dialog opens as
    // a top-level window.
    return m_parent ? m_parent : QApplication::activeWindow();
}

Prompter::Answer QtPrompter::message(const QString &caption, const QString &text, Icon icon,
                                     Buttons buttons)
{
    QMessageBox box(parentWidget());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // exec blocks until the box closes and returns the standard button that closed it.
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

QString QtPrompter::openFileName(const QString &caption, const QString &folder,
                                 const QString &filter)
{
    // The user cancelling gives an empty string, so callers test for emptiness rather than for an
    // error.
    return QFileDialog::getOpenFileName(parentWidget(), caption, folder, filter);
}

QString QtPrompter::saveFileName(const QString &caption, const QString &folder,
                                 const QString &filter)
{
    return QFileDialog::getSaveFileName(parentWidget(), caption, folder, filter);
}

QString QtPrompter::folderName(const QString &caption, const QString &folder)
{
    return QFileDialog::getExistingDirectory(parentWidget(), caption, folder);
}

bool QtPrompter::openDocument(const QString &path)
{
    // The path becomes a file URL, so the desktop opens it with the application registered for its
    // type; false when that fails.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

int QtPrompter::runDialog(QDialog &dialog)
{
    return dialog.exec();
}

namespace {
// A busy notice is an information box without buttons that stays on screen for as long as this
// object lives; destroying the object destroys the member box and so closes it.
class MessageWindowNotice : public Prompter::BusyNotice
{
public:
    MessageWindowNotice(QWidget *parent, const QString &text)
        : m_box(QMessageBox::Information, Prompter::applicationTitle(), text,
                QMessageBox::NoButton, parent)
    {
        m_box.setStandardButtons(QMessageBox::NoButton);
        m_box.setModal(false);
        m_box.show();
        m_box.repaint();
        // Events are handled once, with user input excluded, so the box is painted before the
        // caller starts its long work; clicks and keys made in the meantime are not handled here.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QMessageBox m_box;
};
} // namespace

std::unique_ptr<Prompter::BusyNotice> QtPrompter::busy(const QString &text)
{
    // The caller keeps the returned pointer in scope around the busy work; releasing it removes
    // the box.
    return std::make_unique<MessageWindowNotice>(parentWidget(), text);
}

std::unique_ptr<Prompter::ProgressWindow> QtPrompter::progress(const QString &text, bool cancellable)
{
    return std::make_unique<TProgressWindow>(text, cancellable, parentWidget());
}
