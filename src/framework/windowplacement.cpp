/*
 * Reads and writes a window's placement as a small XML document, and fits a rectangle onto the
 * available screens. Reading collects the text of each element inside MainForm into a map from
 * name to text, then converts ShowCmd, PixelsPerInch and NormPos; writing produces the same layout
 * with fixed Flags and MinMaxPos. NormPos keeps right and bottom as exclusive edges, so both
 * directions shift them by one pixel against QRect's inclusive right and bottom.
 */
#include "framework/windowplacement.h"

#include "core/apperror.h"
#include "core/wholefile.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

std::optional<TWindowPlacement> ReadWindowPlacement(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader reader(&input);
    QHash<QString, QString> values;
    bool inSection = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("MainForm"))
                inSection = true;
            else if (inSection)
                values.insert(reader.name().toString(), reader.readElementText());
        } else if (reader.isEndElement() && reader.name() == QLatin1String("MainForm")) {
            inSection = false;
        }
    }
    // A section that holds no elements counts as no placement.
    if (reader.hasError() || values.isEmpty())
        return std::nullopt;
    TWindowPlacement placement;
    // A missing or non-numeric entry reads as 0 through toInt, not as the struct's default.
    placement.showCmd = values.value(QStringLiteral("ShowCmd")).toInt();
    placement.pixelsPerInch = values.value(QStringLiteral("PixelsPerInch")).toInt();
    const QStringList pos = values.value(QStringLiteral("NormPos")).split(QLatin1Char(','));
    // NormPos 100,50,900,650 gives a QRect from (100,50) to (899,649), 800 by 600; any other
    // number of parts leaves normal as a null QRect.
    if (pos.size() == 4)
        placement.normal = QRect(QPoint(pos[0].toInt(), pos[1].toInt()),
                                 QPoint(pos[2].toInt() - 1, pos[3].toInt() - 1));
    return placement;
}

void WriteWindowPlacement(const QString &file, const TWindowPlacement &placement)
{
    const QRect &normal = placement.normal;
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n  <MainForm>\n"
                       "    <ShowCmd>%1</ShowCmd>\n    <Flags>0</Flags>\n"
                       "    <PixelsPerInch>%2</PixelsPerInch>\n"
                       "    <MinMaxPos>-1,-1,-1,-1</MinMaxPos>\n"
                       "    <NormPos>%3,%4,%5,%6</NormPos>\n  </MainForm>\n</Configuration>\n")
            .arg(placement.showCmd)
            .arg(placement.pixelsPerInch)
            .arg(normal.left())
            .arg(normal.top())
            .arg(normal.left() + normal.width())
            .arg(normal.top() + normal.height());
    QString error;
    if (!WriteWholeFile(file, text.toUtf8(), &error))
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(file, error));
}

QRect FitOntoScreens(QRect rect, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return rect;
    QRect target = screens.first();
    // Areas are multiplied in 64 bits so that large rectangles cannot overflow int.
    qint64 shown = 0;
    for (const QRect &screen : screens) {
        const QRect part = screen.intersected(rect);
        // The comparison is strictly greater, so a tie keeps the earlier screen, and when no
        // screen overlaps, the first screen is kept.
        if (qint64(part.width()) * part.height() > shown) {
            shown = qint64(part.width()) * part.height();
            target = screen;
        }
    }
    // Shrinking first guarantees the moves below can make the rectangle fit. Right and bottom are
    // aligned before left and top, so on a 1920 by 1080 screen a 400-wide rectangle at x 1800
    // moves to x 1520.
    rect.setSize(rect.size().boundedTo(target.size()));
    if (rect.right() > target.right())
        rect.moveRight(target.right());
    if (rect.bottom() > target.bottom())
        rect.moveBottom(target.bottom());
    if (rect.left() < target.left())
        rect.moveLeft(target.left());
    if (rect.top() < target.top())
        rect.moveTop(target.top());
    return rect;
}
