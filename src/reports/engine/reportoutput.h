#pragma once

#include "reports/engine/defaultprinter.h"
#include "reports/engine/reportdocument.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QRectF>
#include <functional>
#include <vector>

class QPainter;

// Draws pages of a prepared report on any paint device: the preview, the
// printer and PDF share this one path.
class TPageRenderer
{
public:
    explicit TPageRenderer(const TReportDocument &document) : m_document(document) {}

    // Draws the page so that its paper fills target, in the painter's device
    // pixels.
    void Draw(QPainter &painter, int page, const QRectF &target);

private:
    // A text shaped once in a style's font, as QPainter::drawText would lay
    // it out: its glyphs from the top-left corner of the text, and its size.
    struct Shaped
    {
        QList<QGlyphRun> glyphs;
        double width = 0;
        double height = 0;
    };

    void prepareFonts(double pixelsPerMillimetre, int deviceDpi);
    const Shaped &shaped(QPaintDevice *device, quint16 style, const QString &text);
    // Texts in one pen go to the device together, a run of glyphs per font:
    // a PDF then holds one text object for them, not one for each.
    void drawText(QPainter &painter, const QRectF &rect, int alignment, quint16 style, const QString &text);
    void flush(QPainter &painter);

    const TReportDocument &m_document;
    std::vector<QFont> m_fonts; // one per style, sized for the last scale
    double m_fontScale = 0;
    int m_fontDpi = 0;
    // The texts drawn so far at that scale, by style: pages repeat most of
    // their texts, and shaping is the dear part of drawing them.
    std::vector<QHash<QString, Shaped>> m_shaped;
    int m_shapedCount = 0;
    struct Pending
    {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions; // on the page
    };
    std::vector<Pending> m_pending; // texts drawn but not yet sent
};

namespace ReportOutput {

// The font of a style at its size in points; the same font measures the
// texts while the pages are prepared.
QFont Font(const TReportStyle &style);

// Hears of each page drawn; answers false to stop.
using PageProgress = std::function<bool(qint64 done, qint64 total)>;

// Writes every page into a PDF file; throws AppError when it cannot. The
// file appears only once whole: stopped by progress (false then), or failing,
// it leaves whatever file was there before as it was.
bool ExportPdf(const TReportDocument &document, const QString &fileName,
               const PageProgress &progress = {});

// Prints every page on the default printer without a print dialog; throws
// AppError with PrinterInitErrorText when printerPaper says there is no
// default printer or the printer cannot be initialised. Stopped by progress
// (false then), the print job is withdrawn.
bool Print(const TReportDocument &document,
           const DefaultPrinterPaper &printerPaper = SystemDefaultPrinterPaper,
           const PageProgress &progress = {});

} // namespace ReportOutput
