#pragma once

#include "reports/engine/defaultprinter.h"
#include "reports/engine/reportdocument.h"

#include <QFont>
#include <QRectF>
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
    void prepareFonts(double pixelsPerMillimetre, int deviceDpi);

    const TReportDocument &m_document;
    std::vector<QFont> m_fonts; // one per style, sized for the last scale
    double m_fontScale = 0;
    int m_fontDpi = 0;
};

namespace ReportOutput {

// The font of a style at its size in points; the same font measures the
// texts while the pages are prepared.
QFont Font(const TReportStyle &style);

// Writes every page into a PDF file; throws AppError when it cannot.
void ExportPdf(const TReportDocument &document, const QString &fileName);

// Prints every page on the default printer without a print dialog; throws
// AppError with PrinterInitErrorText when printerPaper says there is no
// default printer or the printer cannot be initialised.
void Print(const TReportDocument &document,
           const DefaultPrinterPaper &printerPaper = SystemDefaultPrinterPaper);

} // namespace ReportOutput
