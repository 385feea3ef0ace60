/*
 * Talks to GNOME's idle monitor with blocking D-Bus calls. Start subscribes to WatchFired and adds
 * an idle watch for the threshold. That watch firing adds a one-shot user-active watch and reports
 * the absence, and the active watch firing reports the return. Stop unsubscribes and removes both
 * watches.
 */
#include "timer/gnomeidlesource.h"

#include <QDBusMessage>

namespace {
const QString IdleMonitorService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString IdleMonitorPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString IdleMonitorInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

QDBusMessage call(const QDBusConnection &bus, const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(IdleMonitorService, IdleMonitorPath, IdleMonitorInterface, method);
    message.setArguments(arguments);
    // Waits at most DBusCallTimeoutMsecs; a failure or timeout comes back as an error message
    // instead of a reply.
    return bus.call(message, QDBus::Block, DBusCallTimeoutMsecs);
}
} // namespace

TGnomeIdleSource::TGnomeIdleSource(const QDBusConnection &bus, QObject *parent)
    : TIdleSource(parent), m_bus(bus)
{
}

TGnomeIdleSource::~TGnomeIdleSource()
{
    Stop();
}

QString TGnomeIdleSource::UnavailableReason()
{
    if (!m_bus.isConnected())
        return QStringLiteral("There is no session bus.");
    const QDBusMessage reply = call(m_bus, QStringLiteral("GetIdletime"));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return QString();
    return QStringLiteral("GNOME's idle monitor does not answer: %1").arg(reply.errorMessage());
}

void TGnomeIdleSource::Start(qint64 thresholdMsecs)
{
    // A source already watching with the same threshold keeps its watch; any other call replaces
    // both watches.
    if (m_idleWatch != 0 && thresholdMsecs == m_threshold)
        return;
    Stop();
    m_threshold = thresholdMsecs;
    m_bus.connect(IdleMonitorService, IdleMonitorPath, IdleMonitorInterface, QStringLiteral("WatchFired"), this, SLOT(watchFired(uint)));
    m_idleWatch = addWatch(QStringLiteral("AddIdleWatch"), {quint64(thresholdMsecs)});
}

void TGnomeIdleSource::Stop()
{
    m_bus.disconnect(IdleMonitorService, IdleMonitorPath, IdleMonitorInterface, QStringLiteral("WatchFired"), this, SLOT(watchFired(uint)));
    removeWatches();
}

uint TGnomeIdleSource::addWatch(const QString &method, const QVariantList &arguments)
{
    const QDBusMessage reply = call(m_bus, method, arguments);
    // 0 stands for no watch, so a failed call leaves the watch unset, and watchFired ignores id 0.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    return reply.arguments().first().toUInt();
}

void TGnomeIdleSource::removeWatches()
{
    // Both ids return to 0 even when removal fails, so a late signal carrying an old id matches
    // nothing.
    for (uint *watch : {&m_idleWatch, &m_activeWatch}) {
        if (*watch != 0)
            call(m_bus, QStringLiteral("RemoveWatch"), {*watch});
        *watch = 0;
    }
}

void TGnomeIdleSource::watchFired(uint id)
{
    if (id == 0)
        return;
    if (id == m_idleWatch) {
        // The monitor ends a user-active watch once it has fired.
        m_activeWatch = addWatch(QStringLiteral("AddUserActiveWatch"), {});
        // The input stopped one threshold ago, when the idle watch began counting.
        emit AwayBegan(TAwayKind::NoInput, m_threshold);
    } else if (id == m_activeWatch) {
        m_activeWatch = 0;
        emit AwayEnded(TAwayKind::NoInput, 0);
    }
}
