#pragma once

#include "timer/idlesource.h"

#include <QDBusConnection>
#include <QString>

// The input idle time of a GNOME session (Wayland or X11), from the
// desktop's idle monitor on the session bus: it says when the threshold has
// passed and when input comes back, so nothing is polled.
class TGnomeIdleSource : public TIdleSource
{
    Q_OBJECT
public:
    explicit TGnomeIdleSource(const QDBusConnection &bus, QObject *parent = nullptr);
    ~TGnomeIdleSource() override;

    // Empty when the idle monitor answers, else why not.
    QString UnavailableReason();

    void Start(qint64 thresholdMsecs) override;
    void Stop() override;

private slots:
    void watchFired(uint id);

private:
    uint addWatch(const QString &method, const QVariantList &arguments);
    void removeWatches();

    QDBusConnection m_bus;
    qint64 m_threshold = 0;
    uint m_idleWatch = 0;   // fires when the threshold passes without input
    uint m_activeWatch = 0; // fires at the next input, once
};
