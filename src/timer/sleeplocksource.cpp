/*
 * Turns logind, screen-saver and session lock signals into AwayBegan and AwayEnded for sleep and
 * lock. Start connects every signal that signalsToWatch lists and takes logind's sleep delay lock.
 * Stop disconnects that list and drops the lock. m_watching makes a repeated Start or Stop do
 * nothing. The session path is resolved only once, so Stop rebuilds the same list that Start
 * connected.
 */
#include "timer/sleeplocksource.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <unistd.h>

namespace {
const QString Logind = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString LogindSession = QStringLiteral("org.freedesktop.login1.Session");

// Makes a blocking call to a method of logind's manager object and waits at most
// DBusCallTimeoutMsecs.
QDBusMessage callLogind(const QDBusConnection &bus, const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Logind, LogindPath, LogindManager, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, DBusCallTimeoutMsecs);
}

// Returns empty on an error reply or on a reply without arguments, and sessionPath takes that as
// no session found.
QString objectPath(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    return reply.arguments().first().value<QDBusObjectPath>().path();
}
} // namespace

struct TSleepLockSource::Signal
{
    QDBusConnection bus;
    QString service, path, interface, name;
    const char *slot;
};

TSleepLockSource::TSleepLockSource(const QDBusConnection &systemBus, const QDBusConnection &sessionBus,
                                   QObject *parent)
    : TIdleSource(parent), m_system(systemBus), m_session(sessionBus)
{
}

TSleepLockSource::~TSleepLockSource()
{
    Stop();
}

QList<TSleepLockSource::Signal> TSleepLockSource::signalsToWatch()
{
    QList<Signal> list = {
        {m_system, Logind, LogindPath, LogindManager, QStringLiteral("PrepareForSleep"),
         SLOT(prepareForSleep(bool))},
        {m_session, QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
         QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"),
         SLOT(screenSaverActive(bool))},
        {m_session, QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
         QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"), SLOT(screenSaverActive(bool))},
    };
    // The Lock and Unlock signals come from the session object, so they are watched only when that
    // object's path is known.
    const QString session = sessionPath();
    if (!session.isEmpty()) {
        list.append({m_system, Logind, session, LogindSession, QStringLiteral("Lock"), SLOT(sessionLocked())});
        list.append({m_system, Logind, session, LogindSession, QStringLiteral("Unlock"), SLOT(sessionUnlocked())});
    }
    return list;
}

QString TSleepLockSource::sessionPath()
{
    if (m_sessionPathResolved || !m_system.isConnected())
        return m_sessionPath;
    // The flag is set before the calls, so a failed lookup is not repeated and later calls return
    // the empty path.
    m_sessionPathResolved = true;
    m_sessionPath = objectPath(callLogind(m_system, QStringLiteral("GetSessionByPID"), {uint(getpid())}));
    // A program started outside the session's process tree still knows its session.
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (m_sessionPath.isEmpty() && !id.isEmpty())
        m_sessionPath = objectPath(callLogind(m_system, QStringLiteral("GetSession"), {id}));
    return m_sessionPath;
}

void TSleepLockSource::Start(qint64)
{
    if (m_watching)
        return;
    m_watching = true;
    for (Signal &s : signalsToWatch())
        s.bus.connect(s.service, s.path, s.interface, s.name, this, s.slot);
    takeSleepDelay();
}

void TSleepLockSource::Stop()
{
    if (!m_watching)
        return;
    m_watching = false;
    for (Signal &s : signalsToWatch())
        s.bus.disconnect(s.service, s.path, s.interface, s.name, this, s.slot);
    // Dropping the descriptor releases logind's delay lock, as prepareForSleep does before sleep.
    m_sleepDelay = QDBusUnixFileDescriptor();
}

void TSleepLockSource::takeSleepDelay()
{
    // At most one lock is held at a time, and nothing is asked without a system bus.
    if (!m_system.isConnected() || m_sleepDelay.isValid())
        return;
    const QDBusMessage reply = callLogind(
        m_system, QStringLiteral("Inhibit"),
        {QStringLiteral("sleep"), QStringLiteral("Zorvant Time Tracker"),
         QStringLiteral("Notes when the computer goes to sleep during a timer run"), QStringLiteral("delay")});
    // Without the lock the moment is noted when the signal arrives, which
    // may be only after the wake.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_sleepDelay = reply.arguments().first().value<QDBusUnixFileDescriptor>();
}

void TSleepLockSource::prepareForSleep(bool sleeping)
{
    if (!sleeping) {
        // After the wake, the lock released before sleep is taken again so it is ready for the
        // next sleep.
        takeSleepDelay();
        emit AwayEnded(TAwayKind::Sleep, 0);
        return;
    }
    // The signal is emitted before the descriptor closes, so the moment is noted while logind
    // still waits on the lock.
    emit AwayBegan(TAwayKind::Sleep, 0);
    // Closing the descriptor lets the computer sleep.
    m_sleepDelay = QDBusUnixFileDescriptor();
}

void TSleepLockSource::sessionLocked()
{
    emit AwayBegan(TAwayKind::Lock, 0);
}

void TSleepLockSource::sessionUnlocked()
{
    emit AwayEnded(TAwayKind::Lock, 0);
}

void TSleepLockSource::screenSaverActive(bool active)
{
    // Both screen savers report as Lock, the same kind that logind's Lock and Unlock give.
    if (active)
        emit AwayBegan(TAwayKind::Lock, 0);
    else
        emit AwayEnded(TAwayKind::Lock, 0);
}
