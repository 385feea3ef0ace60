/*
 * Reads the session idle time from the freedesktop screen-saver service over D-Bus each time the
 * polling base class asks. The service may count in seconds or in milliseconds, so IdleMsecs uses
 * learnUnit to compare readings taken a second or more apart before it trusts a value as a
 * duration.
 */
#include "timer/screensaveridlesource.h"

#include <QDBusMessage>

namespace {
const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
} // namespace

TScreenSaverIdleSource::TScreenSaverIdleSource(const QDBusConnection &bus, int pollMsecs, QObject *parent)
    : TPolledIdleSource(pollMsecs, parent), m_bus(bus)
{
}

bool TScreenSaverIdleSource::read(qint64 *value, QString *error)
{
    const QDBusMessage reply = m_bus.call(
        QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService, QStringLiteral("GetSessionIdleTime")),
        QDBus::Block, DBusCallTimeoutMsecs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (error)
            *error = reply.errorMessage();
        return false;
    }
    *value = reply.arguments().first().toLongLong();
    return true;
}

QString TScreenSaverIdleSource::UnavailableReason()
{
    if (!m_bus.isConnected())
        return QStringLiteral("There is no session bus.");
    qint64 value = 0;
    QString error;
    if (read(&value, &error))
        return QString();
    return QStringLiteral("org.freedesktop.ScreenSaver does not tell the idle time: %1").arg(error);
}

void TScreenSaverIdleSource::learnUnit(qint64 value)
{
    if (m_firstValue < 0 || value < m_firstValue) {
        m_firstValue = value;
        m_firstRead.start();
        return;
    }
    const qint64 elapsed = m_firstRead.elapsed();
    if (value == m_firstValue || elapsed < 1000)
        return;
    // Seconds grow by about one a second, milliseconds by a thousand.
    m_msecsPerUnit = (value - m_firstValue) * 1000.0 / elapsed > 100 ? 1 : 1000;
}

qint64 TScreenSaverIdleSource::IdleMsecs()
{
    qint64 value = 0;
    if (!read(&value, nullptr))
        return 0;
    if (m_msecsPerUnit == 0)
        learnUnit(value);
    if (m_msecsPerUnit > 0)
        return value * m_msecsPerUnit;
    // While the unit is unknown, the value is read as seconds, but a value that would reach
    // Threshold() yields -1 instead.
    return value * 1000 >= Threshold() ? -1 : value * 1000;
}
