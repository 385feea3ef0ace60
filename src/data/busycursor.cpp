#include "data/busycursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// A program without a GUI (a test, a tool) has a QCoreApplication, which
// qGuiApp would take for a QGuiApplication: it has no cursor to change.
bool hasCursor()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

BusyCursor::BusyCursor() : m_shown(hasCursor())
{
    if (m_shown)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}
