/*
 * Builds the combined idle source. It picks one input source: X11 outside Wayland, then GNOME's
 * idle monitor, then the screen saver service. The sleep and lock source is always added. Every
 * source's signals are forwarded as this one's, and Start and Stop go to each of them.
 */
#include "timer/idlewatcher.h"

#include "timer/gnomeidlesource.h"
#include "timer/screensaveridlesource.h"
#include "timer/sleeplocksource.h"
#include "timer/x11idlesource.h"

#include <QDBusConnection>

namespace {
bool waylandSession()
{
    // Either the session type or a set Wayland display counts as Wayland.
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
           || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}
} // namespace

TIdleWatcher::TIdleWatcher(QObject *parent)
    : TIdleSource(parent)
{
    if (TIdleSource *input = inputSource())
        add(input);
    add(new TSleepLockSource(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), this));
}

TIdleSource *TIdleWatcher::inputSource()
{
    QStringList reasons;
    // Under Wayland the X server of older programs sees only their input.
    if (!waylandSession()) {
        auto *x11 = new TX11IdleSource({}, TPolledIdleSource::PollMsecs, this);
        // The first source reporting no reason is kept; each refused one is deleted once its
        // reason has been taken.
        if (x11->UnavailableReason().isEmpty())
            return x11;
        reasons << x11->UnavailableReason();
        delete x11;
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    auto *gnome = new TGnomeIdleSource(bus, this);
    const QString gnomeReason = gnome->UnavailableReason();
    if (gnomeReason.isEmpty())
        return gnome;
    delete gnome;
    auto *screenSaver = new TScreenSaverIdleSource(bus, TPolledIdleSource::PollMsecs, this);
    const QString screenSaverReason = screenSaver->UnavailableReason();
    if (screenSaverReason.isEmpty())
        return screenSaver;
    delete screenSaver;
    reasons << gnomeReason << screenSaverReason;
    // Reasons are joined with spaces into InputUnavailableReason, identical ones kept once; when
    // every source fails, no input source is added.
    reasons.removeDuplicates();
    m_inputReason = reasons.join(QLatin1Char(' '));
    return nullptr;
}

void TIdleWatcher::add(TIdleSource *source)
{
    m_sources << source;
    connect(source, &TIdleSource::AwayBegan, this, &TIdleSource::AwayBegan);
    connect(source, &TIdleSource::AwayEnded, this, &TIdleSource::AwayEnded);
}

void TIdleWatcher::Start(qint64 thresholdMsecs)
{
    for (TIdleSource *source : m_sources)
        source->Start(thresholdMsecs);
}

void TIdleWatcher::Stop()
{
    for (TIdleSource *source : m_sources)
        source->Stop();
}
