#pragma once

#include <QWidget>
#include <QtTest>

// Types into a box as a user does: the whole text selected, the keys (or
// Delete for none), then Tab. Focus moves only in the active window, so the
// box's window is shown and activated first.
inline void TypeInto(QWidget *box, const QString &keys)
{
    QWidget *window = box->window();
    if (!window->isActiveWindow()) {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (keys.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, keys);
    QTest::keyClick(box, Qt::Key_Tab);
}
