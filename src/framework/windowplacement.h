#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

// A window's placement as kept in its XML file (mainform.xml): the section
// "MainForm" of a "Configuration" document, with the window's show state,
// the screen's pixels per inch when it was stored, and its normal position.
struct TWindowPlacement
{
    enum ShowCmd { Normal = 1, Minimized = 2, Maximized = 3 };

    int showCmd = Normal;
    int pixelsPerInch = 96;
    QRect normal; // left, top, right and bottom as NormPos keeps them
};

// The placement stored in the file; nothing when the file is missing, is not
// XML or holds no section.
std::optional<TWindowPlacement> ReadWindowPlacement(const QString &file);

// Writes the placement over the file; throws AppError when it cannot.
void WriteWindowPlacement(const QString &file, const TWindowPlacement &placement);

// The rectangle moved, and shrunk where it must, wholly onto the screen area
// that shows most of it; onto the first area when none shows any.
QRect FitOntoScreens(QRect rect, const QList<QRect> &screens);
