#pragma once

#include "timer/polledidlesource.h"

#include <QString>

struct _XDisplay;

// The input idle time of an X11 session, from the X server's screen saver
// extension (it counts input to every program of the display), over a
// connection of its own to the display.
class TX11IdleSource : public TPolledIdleSource
{
    Q_OBJECT
public:
    // The display as DISPLAY names it when displayName is empty.
    explicit TX11IdleSource(const QByteArray &displayName = {}, int pollMsecs = PollMsecs,
                            QObject *parent = nullptr);
    ~TX11IdleSource() override;

    // Empty when the display answers with its screen saver extension, else why not.
    QString UnavailableReason() const { return m_reason; }

protected:
    qint64 IdleMsecs() override;

private:
    _XDisplay *m_display = nullptr;
    QString m_reason;
    bool m_lost = false; // the connection broke; the display is not used again
};
