#pragma once

#include <QDialog>

class Clock;
class Prompter;
class TProjectTimerFrame;

// The dialog opened by a timer's Interrupt: a complete second timer frame in
// which the interrupting task is timed and stored as its own record. It
// cannot be closed while that frame's run is in progress.
class TInterruptForm : public QDialog
{
    Q_OBJECT
public:
    // The frame that interrupts its run owns the dialog; its state handler
    // and idle source are handed on to the nested frame.
    TInterruptForm(Prompter &prompter, Clock &clock, TProjectTimerFrame *owner);

    TProjectTimerFrame *TimerFrame() const { return m_timerFrame; }

    // False (after telling the user) while the nested run is in progress.
    bool FormCloseQuery();
    // Every way of closing (Escape, the close box, code) asks FormCloseQuery.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Prompter &m_prompter;
    TProjectTimerFrame *m_timerFrame;
};
