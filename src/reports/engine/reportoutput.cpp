/*
 * Draws a prepared report's pages through one renderer shared by the preview, the printer and PDF
 * export. TPageRenderer::Draw maps the page's millimetres onto a target rectangle, draws the
 * page's lines first, then each text run's background, frame and glyphs. Glyphs are collected per
 * raw font in m_pending and sent by flush whenever a background, a frame or a change of style must
 * come after them, and again at the end of the page. Shaped texts are cached per style and text,
 * and prepareFonts rebuilds the fonts and empties that cache when the scale or device resolution
 * changes. ExportPdf and Print set up a paper-sized device with no margins and hand it to
 * renderAll, which begins the painter, asks progress before each page and ends the painter.
 */
#include "reports/engine/reportoutput.h"

#include "core/apperror.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr double MillimetresPerInch = 25.4;
constexpr double PointsPerInch = 72.0;

// Draws each side whose bit is set in sides, with the painter's current pen: 15 draws all four, 0
// draws none.
void drawFrame(QPainter &painter, const QRectF &rect, int sides)
{
    if (sides & TReportStyle::Left)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (sides & TReportStyle::Top)
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (sides & TReportStyle::Right)
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (sides & TReportStyle::Bottom)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

// Renders all pages on a device whose painter origin is the paper's corner.
// False, with the painter still active, when progress stopped it: the caller
// withdraws the output before the painter ends.
bool renderAll(const TReportDocument &document, QPainter &painter, QPagedPaintDevice &device,
               const QString &failure, const ReportOutput::PageProgress &progress)
{
    if (!painter.begin(&device))
        throw AppError(failure);
    const QSizeF paper = document.PaperSize();
    // Device pixels per millimetre. At 1200 dpi this is 1200 / 25.4 ≈ 47.24, so a 210 mm wide A4
    // page is about 9921 pixels wide.
    const double scale = device.logicalDpiX() / MillimetresPerInch;
    const QRectF target(0, 0, paper.width() * scale, paper.height() * scale);
    TPageRenderer renderer(document);
    for (int page = 0; page < document.PageCount(); ++page) {
        // Progress is asked before a page is drawn, with the number of pages done so far. A false
        // answer leaves the rest undrawn and the painter still active.
        if (progress && !progress(page, document.PageCount()))
            return false;
        // begin already opened the first page, so only the later pages need newPage.
        if (page > 0 && !device.newPage())
            throw AppError(failure);
        renderer.Draw(painter, page, target);
    }
    if (!painter.end())
        throw AppError(failure);
    return true;
}

// The margins are zero so that the painter's origin is the paper's corner, which is what renderAll
// and Draw expect.
QPageLayout paperLayout(const TReportDocument &document)
{
    return QPageLayout(document.pageSize, document.orientation, QMarginsF());
}

} // namespace

void TPageRenderer::prepareFonts(double pixelsPerMillimetre, int deviceDpi)
{
    // Nothing changes while the scale, the resolution and the number of styles all stay the same,
    // so the fonts and the shaping cache survive from page to page.
    if (m_fontScale == pixelsPerMillimetre && m_fontDpi == deviceDpi
        && m_fonts.size() == size_t(m_document.StyleCount()))
        return;
    m_fonts.clear();
    // A point font is sized by the device's resolution; the page's own scale
    // may differ from it (zoom), so the point size is adjusted to match.
    const double pixelsPerPoint = pixelsPerMillimetre * MillimetresPerInch / PointsPerInch;
    // This reduces to pixelsPerMillimetre * 25.4 / deviceDpi. At 96 dpi and zoom 2,
    // pixelsPerMillimetre is 7.56 and the factor is 2, so a 9 pt style gets an 18 pt font.
    const double factor = pixelsPerPoint * PointsPerInch / deviceDpi;
    for (int i = 0; i < m_document.StyleCount(); ++i) {
        QFont font = ReportOutput::Font(m_document.Style(i));
        // The size is kept at 0.5 pt or more so that a tiny zoom never asks for a zero point size.
        font.setPointSizeF(std::max(0.5, m_document.Style(i).fontSize * factor));
        m_fonts.push_back(font);
    }
    m_fontScale = pixelsPerMillimetre;
    m_fontDpi = deviceDpi;
    // Shapes depend on the fonts just rebuilt, so every style's cache starts empty.
    m_shaped.assign(m_fonts.size(), {});
    m_shapedCount = 0;
}

const TPageRenderer::Shaped &TPageRenderer::shaped(QPaintDevice *device, quint16 style, const QString &text)
{
    // The cache is looked up by style first and then by the exact text.
    const auto found = m_shaped[style].constFind(text);
    if (found != m_shaped[style].constEnd())
        return *found;
    // A bound on the memory they take: a few megabytes.
    if (++m_shapedCount > 20000) {
        m_shaped.assign(m_fonts.size(), {});
        m_shapedCount = 1;
    }
    // One line, placed as QPainter::drawText places a line that does not
    // wrap: below the font's leading, rounded up to whole pixels.
    const QFont &font = m_fonts[style];
    QTextLayout layout(text, font, device);
    QTextOption option;
    // With manual wrapping and a line width of 0x01000000 units, a line never breaks on width. It
    // can only break at explicit line breaks inside the text.
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    Shaped result;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0x01000000);
        // Each line starts at the height so far plus the font's leading, rounded up. With a
        // leading of 1.2 and a line height of 14.6, the first line sits at 2 and the second at
        // ceil(16.6 + 1.2) = 18.
        result.height = std::ceil(result.height + QFontMetricsF(font, device).leading());
        line.setPosition(QPointF(0, result.height));
        result.height += line.height();
        result.width = std::max(result.width, line.naturalTextWidth());
    }
    layout.endLayout();
    result.glyphs = layout.glyphRuns();
    return *m_shaped[style].insert(text, std::move(result));
}

void TPageRenderer::drawText(QPainter &painter, const QRectF &rect, int alignment, quint16 style,
                             const QString &text)
{
    const Shaped &shape = shaped(painter.device(), style, text);
    QPointF origin = rect.topLeft();
    // Without AlignBottom or AlignVCenter the text sits at the top. With a box 20 high and a text
    // 14 high, VCenter moves it down 3.
    if (alignment & Qt::AlignBottom)
        origin.ry() += rect.height() - shape.height;
    else if (alignment & Qt::AlignVCenter)
        origin.ry() += (rect.height() - shape.height) / 2;
    // Without AlignRight or AlignHCenter the text starts at the left edge. A text wider than the
    // box gets a negative offset and runs past its left edge.
    if (alignment & Qt::AlignRight)
        origin.rx() += rect.width() - shape.width;
    else if (alignment & Qt::AlignHCenter)
        origin.rx() += (rect.width() - shape.width) / 2;
    for (const QGlyphRun &glyphs : shape.glyphs) {
        // A run with flags such as underline is drawn at once. Flushing first keeps the texts
        // gathered before it underneath.
        if (glyphs.flags() != QGlyphRun::GlyphRunFlags()) {
            // A decoration spans its own text only.
            flush(painter);
            painter.drawGlyphRun(origin, glyphs);
            continue;
        }
        // Pending runs are merged by raw font. Positions are stored with the origin added, so
        // flush draws them from the page's corner.
        auto pending = std::find_if(m_pending.begin(), m_pending.end(),
                                    [&](const Pending &run) { return run.font == glyphs.rawFont(); });
        if (pending == m_pending.end())
            pending = m_pending.insert(pending, Pending{glyphs.rawFont(), {}, {}});
        pending->glyphs.append(glyphs.glyphIndexes());
        for (const QPointF &position : glyphs.positions())
            pending->positions.append(position + origin);
    }
}

void TPageRenderer::flush(QPainter &painter)
{
    // Sends one glyph run per raw font, in the order the fonts were first met, and then forgets
    // them.
    for (Pending &pending : m_pending) {
        QGlyphRun run;
        run.setRawFont(pending.font);
        run.setGlyphIndexes(pending.glyphs);
        run.setPositions(pending.positions);
        painter.drawGlyphRun(QPointF(), run);
    }
    m_pending.clear();
}

void TPageRenderer::Draw(QPainter &painter, int pageIndex, const QRectF &target)
{
    const TReportPage &page = m_document.Page(pageIndex);
    // Device pixels per millimetre for this target. A 794 pixel wide target for 210 mm paper gives
    // about 3.78.
    const double scale = target.width() / m_document.PaperSize().width();
    prepareFonts(scale, painter.device()->logicalDpiY());
    const auto map = [&](double x, double y) {
        return QPointF(target.x() + x * scale, target.y() + y * scale);
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Lines go first, so backgrounds and texts are drawn over them.
    for (const TReportPage::Line &line : page.Lines()) {
        painter.setPen(QPen(QColor::fromRgba(line.color), line.width * scale, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(map(line.x1, line.y1), map(line.x2, line.y2));
    }
    // -1 means no style's font and pen are set on the painter. Drawing a frame changes the pen, so
    // it resets this value.
    int current = -1;
    for (const TReportPage::Run &run : page.Runs()) {
        const TReportStyle &style = m_document.Style(run.style);
        const QRectF rect(map(run.x, run.y), QSizeF(run.width * scale, run.height * scale));
        // What is drawn over or in another pen goes after the texts before.
        if (qAlpha(style.background) > 0 || style.frameSides != 0 || current != run.style)
            flush(painter);
        if (qAlpha(style.background) > 0)
            painter.fillRect(rect, QColor::fromRgba(style.background));
        if (style.frameSides != 0) {
            painter.setPen(QPen(QColor::fromRgba(style.color), style.frameWidth * scale,
                                Qt::SolidLine, Qt::SquareCap));
            drawFrame(painter, rect, style.frameSides);
            current = -1;
        }
        // A run with no text still gets its background and frame.
        if (run.length == 0)
            continue;
        if (current != run.style) {
            painter.setFont(m_fonts[run.style]);
            painter.setPen(QColor::fromRgba(style.color));
            current = run.style;
        }
        // Wrapping texts come as one run per line, broken while the pages
        // were prepared, so no text wraps here.
        const QStringView text = page.Text(run);
        // fromRawData wraps the page's characters without copying them. A copy is made only when
        // the page-count marker is replaced.
        QString shown = QString::fromRawData(text.data(), text.size());
        // Until the last page is laid out, the page count is not known.
        if (!m_document.complete && text.contains(ReportPagesMarker))
            shown = text.toString().replace(ReportPagesMarker, QStringLiteral("…"));
        // The inset applies to the left and right only, scaled like everything else on the page.
        const double inset = ReportTextInset * scale;
        drawText(painter, rect.adjusted(inset, 0, -inset, 0), style.alignment, run.style, shown);
    }
    flush(painter);
    painter.restore();
}

namespace ReportOutput {

QFont Font(const TReportStyle &style)
{
    QFont font(style.fontFamily);
    // The style hint steers Qt's font matching when the named family is not installed.
    if (style.fontFamily == u"Serif")
        font.setStyleHint(QFont::Serif);
    else if (style.fontFamily == u"Monospace")
        font.setStyleHint(QFont::Monospace);
    else
        font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(style.fontSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    // Unhinted glyphs measure the same at every resolution, so the texts
    // keep the widths they were laid out with.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool ExportPdf(const TReportDocument &document, const QString &fileName, const PageProgress &progress)
{
    const QString failure = QStringLiteral("The PDF file %1 could not be written.").arg(fileName);
    // QSaveFile writes to a temporary file and replaces fileName only on commit. This is what
    // leaves an earlier file untouched on failure or cancel.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("%1\n%2").arg(failure, file.errorString()));
    QPdfWriter writer(&file);
    writer.setTitle(document.title);
    writer.setCreator(QCoreApplication::applicationName());
    writer.setPageLayout(paperLayout(document));
    QPainter painter;
    if (!renderAll(document, painter, writer, failure, progress)) {
        // Writing is cancelled before the painter ends, so whatever the PDF writer flushes on end
        // never reaches fileName.
        file.cancelWriting();
        painter.end();
        return false;
    }
    if (!file.commit())
        throw AppError(QStringLiteral("%1\n%2").arg(failure, file.errorString()));
    return true;
}

bool Print(const TReportDocument &document, const DefaultPrinterPaper &printerPaper,
           const PageProgress &progress)
{
    // Throws when printerPaper reports no default printer, before any printer is constructed.
    CheckDefaultPrinter(printerPaper);
    QPrinter printer(QPrinter::HighResolution); // set up for the default printer
    if (!printer.isValid())
        throw AppError(PrinterInitErrorText);
    printer.setDocName(document.title);
    // With full page on, the painter's origin is the paper's corner instead of the printable
    // area's, matching the zero-margin layout.
    printer.setFullPage(true);
    printer.setPageLayout(paperLayout(document));
    QPainter painter;
    if (!renderAll(document, painter, printer, PrinterInitErrorText, progress)) {
        // The job is aborted before the painter ends, so the pages drawn so far are not sent to
        // the printer.
        printer.abort();
        painter.end();
        return false;
    }
    return true;
}

} // namespace ReportOutput
