#pragma once

#include <QObject>

// What keeps the user away from the computer: no keyboard or mouse input
// for a while, the computer asleep, the session locked.
enum class TAwayKind { NoInput, Sleep, Lock };

// How long a source waits for an answer of a desktop service on D-Bus.
constexpr int DBusCallTimeoutMsecs = 2000;

// Where the timer learns that the user went away and came back. A source
// watches only between Start and Stop, and then costs no processor time
// while nothing happens: it waits for the desktop's signals, or looks at the
// input idle time no more often than every few seconds.
//
// Moments are told as "so many milliseconds ago", so that the receiver reads
// them on its own clock.
class TIdleSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts watching, or changes the threshold while watching: the user
    // counts as away after thresholdMsecs without input.
    virtual void Start(qint64 thresholdMsecs) = 0;
    // Stops watching; a later Start begins with the user present.
    virtual void Stop() = 0;

signals:
    void AwayBegan(TAwayKind kind, qint64 msecsAgo);
    void AwayEnded(TAwayKind kind, qint64 msecsAgo);
};
