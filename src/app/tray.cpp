/*
 * Draws the tray icon's images in code and runs its animation: four clock faces, each with the
 * hand a quarter turn further on, plus a pause image. A one-second timer steps through the faces
 * and refreshes the hint from the callback. While paused, the timer keeps counting but the pause
 * image stays on show. Without a system tray no icon is made and every method that touches it does
 * nothing, though the timer still runs.
 */
#include "app/tray.h"

#include "core/prompter.h"

#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// A clock face whose hand steps round, or the pause image.
QIcon trayImage(int step, bool paused)
{
    // The 32-pixel image holds a 28-pixel face with a 2-pixel margin, centred at 16,16, where the
    // hand is pivoted.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0, 0), 2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    if (paused) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x80, 0, 0));
        painter.drawRect(QRectF(10, 9, 4, 14));
        painter.drawRect(QRectF(18, 9, 4, 14));
    } else {
        painter.translate(16, 16);
        // Step 0 points the hand straight up. Each further step turns it 90 degrees clockwise, so
        // steps 0 to 3 point to 12, 3, 6 and 9 o'clock.
        painter.rotate(90.0 * step);
        painter.setPen(QPen(QColor(0x80, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, 0), QPointF(0, -10));
    }
    return QIcon(pixmap);
}

} // namespace

TTrayIcon::TTrayIcon(QMenu *menu, std::function<QString()> hint, QObject *parent)
    : QObject(parent), m_animation(new QTimer(this)), m_hint(std::move(hint)),
      m_pauseImage(trayImage(0, true))
{
    for (int step = 0; step < 4; ++step)
        m_images << trayImage(step, false);
    m_animation->setInterval(1000);
    connect(m_animation, &QTimer::timeout, this, [this] {
        // Wraps by the image count: after index 3 comes index 0.
        m_image = (m_image + 1) % int(m_images.size());
        if (!m_paused)
            showImage(m_images[m_image]);
        UpdateHint();
    });

    // Returning here leaves m_icon null, which showImage, UpdateHint, Show and Hide check for.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(m_images[0], this);
    m_icon->setContextMenu(menu);
    m_icon->setToolTip(Prompter::applicationTitle());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)
            emit restoreRequested();
    });
}

bool TTrayIcon::Animating() const
{
    return m_animation->isActive();
}

void TTrayIcon::showImage(const QIcon &image)
{
    if (m_icon)
        m_icon->setIcon(image);
}

void TTrayIcon::UpdateHint()
{
    // The tray gives no word of the mouse passing over it, so the hint
    // follows the timer at each step and each change instead.
    if (m_icon && m_hint)
        m_icon->setToolTip(m_hint());
}

void TTrayIcon::SetAnimation(bool on)
{
    UpdateHint();
    if (on) {
        m_animation->start();
        return;
    }
    // Stopping returns to the first face and clears the pause, so the next start begins upright
    // and unpaused.
    m_animation->stop();
    m_image = 0;
    m_paused = false;
    showImage(m_images[0]);
}

void TTrayIcon::SwapPauseImage()
{
    m_paused = !m_paused;
    // Resetting the step means that leaving the pause resumes from the upright face.
    m_image = 0;
    showImage(m_paused ? m_pauseImage : m_images[0]);
}

void TTrayIcon::Show()
{
    UpdateHint();
    if (m_icon)
        m_icon->show();
}

void TTrayIcon::Hide()
{
    if (m_icon)
        m_icon->hide();
}
