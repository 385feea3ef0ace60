/*
 * The recording prompter: each call appends what would have been shown to a public list and
 * answers from a queue the test filled, falling back to a default when that queue is empty. The
 * busy and progress objects it hands out raise busyOpen or progressOpen while they live and lower
 * it when destroyed, so a test can check that every window was closed.
 */
#include "common/fakeprompter.h"

#include <QDialog>

Prompter::Answer FakePrompter::message(const QString &caption, const QString &text, Icon icon,
                                       Buttons buttons)
{
    messages.append({caption, text, icon, buttons});
    // Queued answers are taken in order whatever the buttons are; with none left, Ok and OkCancel
    // boxes answer Ok and every other kind answers Yes.
    if (!answers.isEmpty())
        return answers.dequeue();
    return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
}

QString FakePrompter::openFileName(const QString &caption, const QString &folder,
                                   const QString &filter)
{
    fileDialogs << caption + QLatin1Char('|') + folder + QLatin1Char('|') + filter;
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString FakePrompter::saveFileName(const QString &caption, const QString &folder,
                                   const QString &filter)
{
    // Save and folder dialogs reuse the open dialog's record and queue, so a single fileNames
    // queue serves all three in call order.
    return openFileName(caption, folder, filter);
}

QString FakePrompter::folderName(const QString &caption, const QString &folder)
{
    return openFileName(caption, folder, QString());
}

bool FakePrompter::openDocument(const QString &path)
{
    documentsOpened << path;
    return true;
}

int FakePrompter::runDialog(QDialog &dialog)
{
    dialogsShown << dialog.objectName();
    // StillOpen marks the dialog before the script runs. A script that accepts or rejects replaces
    // it; otherwise the dialog counts as Rejected below.
    dialog.setResult(StillOpen);
    if (!dialogScripts.isEmpty())
        dialogScripts.dequeue()(dialog);
    if (dialog.result() == StillOpen)
        dialog.setResult(QDialog::Rejected);
    return dialog.result();
}

namespace {
class FakeNotice : public Prompter::BusyNotice
{
public:
    // Holds a reference to the prompter's counter, so the prompter must outlive every notice it
    // hands out.
    explicit FakeNotice(int &open) : m_open(open) { ++m_open; }
    ~FakeNotice() override { --m_open; }

private:
    int &m_open;
};
} // namespace

std::unique_ptr<Prompter::BusyNotice> FakePrompter::busy(const QString &text)
{
    busyTexts << text;
    return std::make_unique<FakeNotice>(busyOpen);
}

namespace {
class FakeProgressWindow : public Prompter::ProgressWindow
{
public:
    FakeProgressWindow(int &open, const bool &cancel) : m_open(open), m_cancel(cancel) { ++m_open; }
    ~FakeProgressWindow() override { --m_open; }
    // Reads cancelProgress at every update, so a test can change it after the window has opened.
    bool update(qint64, qint64, const QString &) override { return !m_cancel; }

private:
    int &m_open;
    const bool &m_cancel;
};
} // namespace

std::unique_ptr<Prompter::ProgressWindow> FakePrompter::progress(const QString &text, bool)
{
    progressTexts << text;
    return std::make_unique<FakeProgressWindow>(progressOpen, cancelProgress);
}

QStringList FakePrompter::texts() const
{
    QStringList list;
    for (const Shown &s : messages)
        list << s.text;
    return list;
}

// Leaves dialogScripts, dialogsShown, documentsOpened, cancelProgress and both open counters as
// they are.
void FakePrompter::clear()
{
    messages.clear();
    answers.clear();
    fileDialogs.clear();
    fileNames.clear();
    busyTexts.clear();
    progressTexts.clear();
}
