#pragma once

#include "timer/idlesource.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>

// Sleep and screen lock, from the signals of the desktop's services: logind's
// PrepareForSleep on the system bus (before the computer sleeps and after it
// wakes), the session's Lock and Unlock from logind, and ActiveChanged of the
// screen saver on the session bus (org.freedesktop.ScreenSaver, or GNOME's
// own). While it watches it holds logind's delay lock for sleep, so that the
// moment before sleep is taken before the computer sleeps; the lock goes as
// soon as that moment is noted.
class TSleepLockSource : public TIdleSource
{
    Q_OBJECT
public:
    TSleepLockSource(const QDBusConnection &systemBus, const QDBusConnection &sessionBus,
                     QObject *parent = nullptr);
    ~TSleepLockSource() override;

    void Start(qint64 thresholdMsecs) override;
    void Stop() override;

private slots:
    void prepareForSleep(bool sleeping);
    void sessionLocked();
    void sessionUnlocked();
    void screenSaverActive(bool active);

private:
    struct Signal;
    QList<Signal> signalsToWatch();
    QString sessionPath();
    void takeSleepDelay();

    QDBusConnection m_system;
    QDBusConnection m_session;
    bool m_watching = false;
    QString m_sessionPath; // logind's object of this program's session; resolved once
    bool m_sessionPathResolved = false;
    QDBusUnixFileDescriptor m_sleepDelay;
};
