#pragma once

#include "core/prompter.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of a long task: its text, a bar, a line that tells the
// step, and Cancel. It blocks the input to every other window of the program
// while it is open (they still repaint), so nothing else starts, or closes
// what the task works on, meanwhile.
class TProgressWindow : public QDialog, public Prompter::ProgressWindow
{
    Q_OBJECT
public:
    TProgressWindow(const QString &text, bool cancellable, QWidget *parent = nullptr);

    bool update(qint64 done, qint64 total, const QString &detail) override;
    bool Cancelled() const { return m_cancelled; }

    QProgressBar *Bar() const { return m_bar; }
    QPushButton *CancelButton() const { return m_cancel; }

protected:
    void reject() override; // Cancel, Escape and the window's close button

private:
    const bool m_cancellable;
    QLabel *m_detail;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    QElapsedTimer m_sinceEvents;
    bool m_cancelled = false;
    bool m_inEvents = false; // a task that reports from within them waits
};
