#pragma once

#include "timer/polledidlesource.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QString>

// The input idle time from a desktop's org.freedesktop.ScreenSaver service
// on the session bus (GetSessionIdleTime), read as TPolledIdleSource reads.
//
// The service answers in seconds, but some desktops answer in milliseconds:
// two readings a second or more apart of a growing idle time tell which, and a reading
// that would mean "away" before that is not trusted.
class TScreenSaverIdleSource : public TPolledIdleSource
{
    Q_OBJECT
public:
    explicit TScreenSaverIdleSource(const QDBusConnection &bus, int pollMsecs = PollMsecs,
                                    QObject *parent = nullptr);

    // Empty when the service answers, else why not.
    QString UnavailableReason();

protected:
    qint64 IdleMsecs() override;

private:
    bool read(qint64 *value, QString *error);
    void learnUnit(qint64 value);

    QDBusConnection m_bus;
    qint64 m_msecsPerUnit = 0; // 0 while not known
    qint64 m_firstValue = -1;  // the reading the unit is measured from
    QElapsedTimer m_firstRead;
};
