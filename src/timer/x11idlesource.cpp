/*
 * Polls the X server's screen saver extension over a display connection of its own. The
 * constructor leaves m_reason set and m_display null when no display is named, the display cannot
 * be opened or it lacks the extension. In those cases IdleMsecs returns 0.
 */
#include "timer/x11idlesource.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

TX11IdleSource::TX11IdleSource(const QByteArray &displayName, int pollMsecs, QObject *parent)
    : TPolledIdleSource(pollMsecs, parent)
{
    const QByteArray name = displayName.isEmpty() ? qgetenv("DISPLAY") : displayName;
    if (name.isEmpty()) {
        m_reason = QStringLiteral("There is no X display (DISPLAY is not set).");
        return;
    }
    m_display = XOpenDisplay(name.constData());
    if (!m_display) {
        m_reason = QStringLiteral("The X display %1 cannot be opened.").arg(QString::fromLocal8Bit(name));
        return;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(m_display, &eventBase, &errorBase)) {
        m_reason = QStringLiteral("The X display %1 has no screen saver extension.")
                       .arg(QString::fromLocal8Bit(name));
        XCloseDisplay(m_display);
        m_display = nullptr;
        return;
    }
    // A display that goes away must not end the program, as Xlib would.
    XSetIOErrorExitHandler(
        m_display, [](Display *, void *source) { static_cast<TX11IdleSource *>(source)->m_lost = true; },
        this);
}

TX11IdleSource::~TX11IdleSource()
{
    // Once the I/O error handler has marked the connection lost, it is left unclosed.
    if (m_display && !m_lost)
        XCloseDisplay(m_display);
}

qint64 TX11IdleSource::IdleMsecs()
{
    if (!m_display || m_lost)
        return 0;
    XScreenSaverInfo *info = XScreenSaverAllocInfo();
    // m_lost is checked after the query because the query itself can break the connection and set
    // the flag.
    const bool read = info && XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), info) && !m_lost;
    const qint64 idle = read ? qint64(info->idle) : 0;
    XFree(info);
    return idle;
}
