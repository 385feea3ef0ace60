/*
 * Keeps one file-wide count of live objects for AnyRunning, and asks the prompter for a window
 * only once the delay has passed on the given clock.
 */
#include "core/taskprogress.h"

#include "core/clock.h"

namespace {
int runningTasks = 0;
} // namespace

TaskProgress::TaskProgress(Prompter &prompter, const Clock &clock, QString text, bool cancellable)
    : m_prompter(prompter), m_clock(clock), m_text(std::move(text)), m_cancellable(cancellable),
      m_start(clock.now())
{
    ++runningTasks;
}

TaskProgress::~TaskProgress()
{
    --runningTasks;
}

bool TaskProgress::update(qint64 done, qint64 total, const QString &detail)
{
    if (m_cancelled)
        return false;
    if (!m_asked && m_start.msecsTo(m_clock.now()) >= DelayMsecs) {
        m_asked = true;
        m_window = m_prompter.progress(m_text, m_cancellable);
    }
    // A false answer from the window cancels only a cancellable task; after that, update answers
    // false without asking the window again.
    if (m_window && !m_window->update(done, total, detail) && m_cancellable)
        m_cancelled = true;
    return !m_cancelled;
}

TaskProgress::Callback TaskProgress::callback()
{
    return [this](qint64 done, qint64 total) { return update(done, total); };
}

bool TaskProgress::AnyRunning()
{
    return runningTasks > 0;
}
