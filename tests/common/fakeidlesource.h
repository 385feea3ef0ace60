#pragma once

#include "timer/idlesource.h"

// An idle source that tells what the test says, and remembers whether it is
// watched.
class FakeIdleSource : public TIdleSource
{
public:
    void Start(qint64 thresholdMsecs) override
    {
        watching = true;
        threshold = thresholdMsecs;
    }
    void Stop() override { watching = false; }

    void away(TAwayKind kind, qint64 msecsAgo = 0) { emit AwayBegan(kind, msecsAgo); }
    void back(TAwayKind kind, qint64 msecsAgo = 0) { emit AwayEnded(kind, msecsAgo); }

    bool watching = false;
    qint64 threshold = 0;
};
