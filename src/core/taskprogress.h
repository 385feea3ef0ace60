#pragma once

#include "core/prompter.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class Clock;

// The progress of one long task as the user sees it: nothing while the task
// is younger than half a second by the clock, then the prompter's progress
// window with a bar and Cancel, kept up to date. The task calls update as it
// goes and, when it answers false, stops and undoes what it did. Until the
// window shows, no event is processed, so nothing else runs inside a short
// task; the window then keeps input from every other window.
class TaskProgress
{
public:
    static constexpr qint64 DelayMsecs = 500;
    using Callback = std::function<bool(qint64 done, qint64 total)>;

    TaskProgress(Prompter &prompter, const Clock &clock, QString text, bool cancellable = true);
    ~TaskProgress();
    TaskProgress(const TaskProgress &) = delete;
    TaskProgress &operator=(const TaskProgress &) = delete;

    // done of total steps (total 0: not known); detail, when not empty,
    // tells the step. False once the task is cancelled.
    bool update(qint64 done, qint64 total, const QString &detail = QString());
    Callback callback();

    bool cancelled() const { return m_cancelled; }
    bool shown() const { return m_window != nullptr; }

    // True while any task runs: the main window is not closed under it.
    static bool AnyRunning();

private:
    Prompter &m_prompter;
    const Clock &m_clock;
    const QString m_text;
    const bool m_cancellable;
    const QDateTime m_start;
    std::unique_ptr<Prompter::ProgressWindow> m_window;
    bool m_asked = false; // for the window, once
    bool m_cancelled = false;
};
