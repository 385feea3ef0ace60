#pragma once

#include "timer/idlesource.h"

#include <QTimer>

// An input idle source that reads the time since the last input only when it
// must: at the start, then, while the user is present, once the threshold
// could have been reached; while the user is away, every few seconds, to see
// the input that brings them back. It never reads more
// often than every pollMsecs.
class TPolledIdleSource : public TIdleSource
{
    Q_OBJECT
public:
    static constexpr int PollMsecs = 5000;

    explicit TPolledIdleSource(int pollMsecs = PollMsecs, QObject *parent = nullptr);

    void Start(qint64 thresholdMsecs) override;
    void Stop() override;

protected:
    // The time since the last input; -1 asks again after pollMsecs. A source
    // that cannot read it says 0: the user counts as present.
    virtual qint64 IdleMsecs() = 0;
    qint64 Threshold() const { return m_threshold; }

private:
    void check();

    QTimer m_timer;
    int m_pollMsecs;
    qint64 m_threshold = 0;
    bool m_away = false;
    qint64 m_lastIdle = 0;
};
