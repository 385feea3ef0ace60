#pragma once

#include "core/clock.h"

// A clock that stands still until the test moves it, or, after
// stepEachReading, moves on by that much each time it is read (for work that
// is to take long).
class FakeClock : public Clock
{
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2026, 3, 2), QTime(9, 0)))
        : m_now(start)
    {
    }
    QDateTime now() const override
    {
        const QDateTime now = m_now;
        m_now = m_now.addMSecs(m_step);
        return now;
    }
    void set(const QDateTime &now) { m_now = now; }
    void advance(qint64 msecs) { m_now = m_now.addMSecs(msecs); }
    void stepEachReading(qint64 msecs) { m_step = msecs; }

private:
    mutable QDateTime m_now;
    qint64 m_step = 0;
};
