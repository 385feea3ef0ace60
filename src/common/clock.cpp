/*
 * Supplies the real local time and a scoped wait cursor that is set on construction and restored
 * on destruction.
 */
#include "common/clock.h"

#include <QCursor>
#include <QGuiApplication>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

BusyCursor::BusyCursor()
{
    // qGuiApp is null under the command line's QCoreApplication, so no cursor is pushed; the
    // destructor checks the same way, which keeps set and restore paired.
    if (qGuiApp)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    if (qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}
