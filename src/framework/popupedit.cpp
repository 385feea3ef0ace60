/*
 * Builds the notes editor dialog and runs it through the prompter. EditNotes fills the editor,
 * shows it modally, and returns either the edited text or the caller's text unchanged.
 */
#include "framework/popupedit.h"

#include "framework/programfont.h"
#include "core/prompter.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TPopupEditForm::TPopupEditForm(const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PopupEditForm"));
    setWindowTitle(QStringLiteral("Edit ") + title);
    // The title bar carries a system menu plus minimise and close buttons, with no maximise or
    // help button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(ProgramFont());

    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("Notes"));
    // A fixed-pitch font keeps columns of text in the notes aligned.
    m_notes->setFont(QFont(QStringLiteral("Courier New"), 9));
    m_notes->setFixedWidth(497);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addSpacing(7);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 8, 0);
    body->addWidget(m_notes);
    body->addStretch();
    body->addLayout(buttons);
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives all extra height to the editor row, so the status bar keeps its own
    // height.
    layout->addLayout(body, 1);
    layout->addWidget(status);
    resize(592, 386);
    // The starting size is also the minimum, so the dialog can grow but never shrink below it.
    setMinimumSize(592, 386);
}

QString EditNotes(Prompter &prompter, const QString &title, const QString &text, QWidget *parent)
{
    TPopupEditForm editor(title, parent);
    // Text of blanks and control characters only opens an empty editor.
    if (!text.trimmed().isEmpty())
        editor.Notes()->setPlainText(text);
    // On OK the editor's own text is returned even if untouched, so blank-only input comes back
    // empty.
    if (prompter.runDialog(editor) == QDialog::Accepted)
        return editor.Notes()->toPlainText();
    return text;
}
