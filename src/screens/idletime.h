#pragma once

#include "core/awayspan.h"
#include "screens/selectclientproject.h"

#include <QDialog>
#include <QList>
#include <optional>

class Prompter;
class QLabel;
class QPushButton;

// The question "Idle Time", asked when the user comes back to a running
// timer after time away: one line for each span not answered yet, and the
// four answers, which apply to all of them. "Book to Another Project..."
// opens the client and project picker; the dialog closes once a project is
// picked. Escape and the close box answer nothing: the spans wait for the
// next question, or are stored as unconfirmed work when the run ends.
class TIdleTimeForm : public QDialog
{
    Q_OBJECT
public:
    struct Decision
    {
        TAwayAnswer answer = TAwayAnswer::Keep;
        TClientProjectChoice project; // the picked project for BookElsewhere
    };

    TIdleTimeForm(Prompter &prompter, const QList<TAwaySpan> &spans, QWidget *parent = nullptr);

    // Shows the dialog through the prompter; nothing when it closed without
    // an answer.
    static std::optional<Decision> Ask(Prompter &prompter, const QList<TAwaySpan> &spans,
                                       QWidget *parent = nullptr);

    std::optional<Decision> Answer() const { return m_decision; }

    QLabel *MessageLabel;
    QPushButton *KeepButton, *DiscardButton, *BookButton, *StopButton;

private:
    void answer(TAwayAnswer answer);
    void bookElsewhere();

    Prompter &m_prompter;
    std::optional<Decision> m_decision;
};
