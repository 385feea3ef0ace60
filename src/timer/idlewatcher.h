#pragma once

#include "timer/idlesource.h"

#include <QList>
#include <QString>

// The program's one idle source, made of what this desktop offers: the input
// idle time from the X server's screen saver extension on X11, else (on
// Wayland) from GNOME's idle monitor or org.freedesktop.ScreenSaver on the
// session bus; sleep and screen lock from logind and the screen saver
// (sleeplocksource.h). What it hears from any of them, it tells.
//
// At most one timer run counts time at any moment (an interrupted run waits
// for the interrupting one), so Start and Stop are not counted.
class TIdleWatcher : public TIdleSource
{
    Q_OBJECT
public:
    explicit TIdleWatcher(QObject *parent = nullptr);

    // Empty when the input idle time can be read, else why not.
    QString InputUnavailableReason() const { return m_inputReason; }

    void Start(qint64 thresholdMsecs) override;
    void Stop() override;

private:
    void add(TIdleSource *source);
    TIdleSource *inputSource();

    QList<TIdleSource *> m_sources;
    QString m_inputReason;
};
