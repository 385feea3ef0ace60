#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <functional>

class QMenu;
class QSystemTrayIcon;
class QTimer;

// The program's icon in the notification area: its four animation images,
// stepped once a second while a run is in progress, the pause image that
// Pause Timer swaps in, its menu, and the hint that follows the timer. Shown
// only while the main window is hidden. Where the desktop has no tray there
// is no icon, and the rest still keeps its state.
class TTrayIcon : public QObject
{
    Q_OBJECT
public:
    // hint gives the text under the mouse, asked at every step and change.
    TTrayIcon(QMenu *menu, std::function<QString()> hint, QObject *parent = nullptr);

    void SetAnimation(bool on);
    bool Animating() const;
    // Swaps between the icon's own images (from the first) and the pause image.
    void SwapPauseImage();
    bool ShowsPauseImage() const { return m_paused; }

    void Show();
    void Hide();
    void UpdateHint();

signals:
    // A double click on the icon: the window comes back.
    void restoreRequested();

private:
    void showImage(const QIcon &image);

    QSystemTrayIcon *m_icon = nullptr;
    QTimer *m_animation;
    std::function<QString()> m_hint;
    QList<QIcon> m_images;
    QIcon m_pauseImage;
    int m_image = 0;
    bool m_paused = false;
};
