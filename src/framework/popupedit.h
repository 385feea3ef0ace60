#pragma once

#include <QDialog>

class Prompter;
class QPlainTextEdit;

// The multi-line notes editor.
class TPopupEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPopupEditForm(const QString &title, QWidget *parent = nullptr);
    QPlainTextEdit *Notes() const { return m_notes; }

private:
    QPlainTextEdit *m_notes;
};

// Edits a text in the notes editor; returns the edited text on OK and the
// given text unchanged on Cancel.
QString EditNotes(Prompter &prompter, const QString &title, const QString &text,
                  QWidget *parent = nullptr);
