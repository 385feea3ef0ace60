#include "reports/engine/report.h"

#include "common/apperror.h"
#include "common/clock.h"
#include "common/localeformats.h"
#include "common/prompter.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportpreview.h"

#include <QFontMetricsF>
#include <QImage>

#include <optional>

namespace {

// Stand-ins for the page number and the page count until the page is known.
constexpr QChar PageMarker(0xE000);
constexpr QChar PagesMarker(0xE001);

// A piece of an object's text: literal text, a data column, one of the
// engine's own values, or a variable asked of the value handler.
struct Segment
{
    enum Kind { Literal, Field, Page, Pages, Date, Time, Variable };
    Kind kind;
    QString text; // the literal text or the variable's name
    int field = -1;
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The index of the "]" that closes a name opened by the "[" at start, or -1
// when no name follows.
qsizetype nameEnd(const QString &text, qsizetype start)
{
    qsizetype end = start + 1;
    if (end >= text.size() || !isNameStart(text[end]))
        return -1;
    while (end < text.size() && isNameChar(text[end]))
        ++end;
    return end < text.size() && text[end] == u']' ? end : -1;
}

Segment nameSegment(const QString &name, const QHash<QString, int> &fields)
{
    static const QHash<QString, Segment::Kind> builtIns = {
        {QStringLiteral("PAGE"), Segment::Page},
        {QStringLiteral("PAGES"), Segment::Pages},
        {QStringLiteral("DATE"), Segment::Date},
        {QStringLiteral("TIME"), Segment::Time},
    };
    if (builtIns.contains(name))
        return {builtIns.value(name), name};
    const auto field = fields.constFind(name.toUpper());
    if (field != fields.constEnd())
        return {Segment::Field, name, *field};
    return {Segment::Variable, name};
}

// Splits a text at its bracketed names; a bracket that encloses no name is
// literal text.
std::vector<Segment> split(const QString &text, const QHash<QString, int> &fields)
{
    std::vector<Segment> segments;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype end = text[i] == u'[' ? nameEnd(text, i) : -1;
        if (end < 0) {
            literal += text[i++];
            continue;
        }
        if (!literal.isEmpty())
            segments.push_back({Segment::Literal, std::exchange(literal, {})});
        segments.push_back(nameSegment(text.mid(i + 1, end - i - 1), fields));
        i = end + 1;
    }
    if (!literal.isEmpty())
        segments.push_back({Segment::Literal, literal});
    return segments;
}

bool uses(const std::vector<Segment> &segments, Segment::Kind kind)
{
    return std::any_of(segments.begin(), segments.end(),
                       [kind](const Segment &segment) { return segment.kind == kind; });
}

struct CompiledText
{
    const TReportTextObject *object;
    std::vector<Segment> segments;
    quint16 style;
    bool usesPage;
    bool usesPages;
};

struct CompiledBand
{
    const TReportBand *band = nullptr;
    std::vector<CompiledText> texts;
    bool present() const { return band && band->present; }
    double height() const { return present() ? band->height : 0; }
};

// Measures texts as they will be drawn, on a fine reference resolution.
class TextMeasure
{
public:
    explicit TextMeasure(const TReportDocument &document)
        : m_document(document), m_device(1, 1, QImage::Format_Mono)
    {
        m_device.setDotsPerMeterX(qRound(Dpi / 0.0254));
        m_device.setDotsPerMeterY(qRound(Dpi / 0.0254));
    }

    double wrappedHeight(quint16 style, double width, const QString &text)
    {
        const QRectF bounds = metrics(style).boundingRect(QRectF(0, 0, toPixels(width), 1e7),
                                                          Qt::TextWordWrap, text);
        return bounds.height() * 25.4 / Dpi;
    }

    QString elided(quint16 style, double width, const QString &text)
    {
        const double pixels = toPixels(width);
        const QFontMetricsF &fm = metrics(style);
        if (fm.horizontalAdvance(text) <= pixels)
            return text;
        return fm.elidedText(text, Qt::ElideRight, pixels);
    }

private:
    static constexpr double Dpi = 720;

    // The width inside the box, in reference pixels.
    static double toPixels(double width) { return (width - 2 * ReportTextInset) * Dpi / 25.4; }

    const QFontMetricsF &metrics(quint16 style)
    {
        if (m_metrics.size() <= style)
            m_metrics.resize(size_t(style) + 1);
        if (!m_metrics[style])
            m_metrics[style].emplace(ReportOutput::Font(m_document.Style(style)), &m_device);
        return *m_metrics[style];
    }

    const TReportDocument &m_document;
    QImage m_device;
    std::vector<std::optional<QFontMetricsF>> m_metrics;
};

} // namespace

// Walks the rows once and lays the bands out into pages.
class TReportBuilder
{
public:
    TReportBuilder(TReport &report, TReportDocument &document)
        : m_report(report), m_layout(report.m_layout), m_document(document), m_measure(document),
          m_now(report.m_clock->now()), m_dateFormat(LocaleFormats::shortDateFormat())
    {
        m_title = compile(m_layout.title);
        m_pageHeader = compile(m_layout.pageHeader);
        m_data = compile(m_layout.data);
        m_summary = compile(m_layout.summary);
        m_pageFooter = compile(m_layout.pageFooter);
        for (const TReportGroup &group : m_layout.groups) {
            m_conditions.push_back(split(group.condition, m_report.m_fieldIndex));
            m_headers.push_back(compile(group.header));
            m_footers.push_back(compile(group.footer));
        }
        const QSizeF paper = m_layout.PaperSize();
        m_bodyBottom = paper.height() - m_layout.margins.bottom() - m_pageFooter.height();
    }

    void run()
    {
        const TReportDataSource *source = m_report.m_source;
        const int rows = source ? source->RecordCount() : 0;
        m_report.m_currentRow = rows > 0 ? 0 : -1;
        startPage();
        std::vector<QString> keys(m_conditions.size());
        for (int row = 0; row < rows; ++row) {
            std::vector<QString> next;
            for (const std::vector<Segment> &condition : m_conditions)
                next.push_back(groupKey(condition, row));
            const size_t changed = row == 0 ? 0 : firstChange(keys, next);
            if (row > 0)
                closeGroups(changed);
            m_report.m_currentRow = row;
            openGroups(changed);
            keys = std::move(next);
            placeBand(m_data);
        }
        if (rows > 0)
            closeGroups(0);
        placeBand(m_summary);
        finishPage();
        resolvePageCount();
    }

private:
    CompiledBand compile(const TReportBand &band)
    {
        CompiledBand compiled;
        compiled.band = &band;
        for (const TReportTextObject &object : band.texts) {
            std::vector<Segment> segments = split(object.text, m_report.m_fieldIndex);
            const bool usesPage = uses(segments, Segment::Page);
            const bool usesPages = uses(segments, Segment::Pages);
            compiled.texts.push_back({&object, std::move(segments), m_document.StyleIndex(object.style),
                                      usesPage, usesPages});
        }
        return compiled;
    }

    static size_t firstChange(const std::vector<QString> &before, const std::vector<QString> &after)
    {
        size_t level = 0;
        while (level < before.size() && before[level] == after[level])
            ++level;
        return level;
    }

    QString groupKey(const std::vector<Segment> &condition, int row) const
    {
        QString key;
        for (const Segment &segment : condition) {
            if (segment.kind == Segment::Literal)
                key += segment.text;
            else if (segment.kind == Segment::Field)
                key += m_report.m_source->Value(row, segment.field).toString();
        }
        return key;
    }

    // Footers from the innermost group out to the given level, on the last
    // row of the groups that end.
    void closeGroups(size_t level)
    {
        for (size_t i = m_footers.size(); i > level; --i) {
            placeBand(m_footers[i - 1]);
            m_openGroups = i - 1;
        }
    }

    // Headers from the given level in; each keeps the headers inside it and
    // one data row on its page.
    void openGroups(size_t level)
    {
        for (size_t i = level; i < m_headers.size(); ++i) {
            double keepWith = m_data.height();
            for (size_t inner = i + 1; inner < m_headers.size(); ++inner)
                keepWith += m_headers[inner].height();
            m_openGroups = i;
            placeBand(m_headers[i], keepWith);
        }
        m_openGroups = m_headers.size();
    }

    QString formatValue(const QVariant &value) const
    {
        if (value.isNull())
            return {};
        switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate().toString(m_dateFormat);
        case QMetaType::QTime:
            return value.toTime().toString(QStringLiteral("hh:mm"));
        case QMetaType::QDateTime: {
            const QDateTime dateTime = value.toDateTime();
            const QString date = dateTime.date().toString(m_dateFormat);
            if (dateTime.time() == QTime(0, 0))
                return date;
            return date + u' ' + dateTime.time().toString(QStringLiteral("hh:mm"));
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(value.toDouble(), 'g', 15);
        default:
            return value.toString();
        }
    }

    QString evaluate(const CompiledText &text) const
    {
        QString value;
        for (const Segment &segment : text.segments) {
            switch (segment.kind) {
            case Segment::Literal:
                value += segment.text;
                break;
            case Segment::Field:
                if (m_report.m_currentRow >= 0)
                    value += formatValue(m_report.m_source->Value(m_report.m_currentRow, segment.field));
                break;
            case Segment::Page:
                value += PageMarker;
                break;
            case Segment::Pages:
                value += PagesMarker;
                break;
            case Segment::Date:
                value += m_now.date().toString(m_dateFormat);
                break;
            case Segment::Time:
                value += m_now.time().toString(QStringLiteral("hh:mm"));
                break;
            case Segment::Variable: {
                QString asked;
                if (m_report.m_valueHandler)
                    m_report.m_valueHandler(segment.text, asked);
                value += asked;
                break;
            }
            }
        }
        return text.object->skipBlankLines ? withoutBlankLines(value) : value;
    }

    static QString withoutBlankLines(const QString &text)
    {
        QStringList lines = text.split(u'\n');
        lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
        return lines.join(u'\n');
    }

    // A band's texts as evaluated, and the heights of their boxes.
    struct EvaluatedBand
    {
        std::vector<QString> values;
        std::vector<double> heights;
        double height = 0;
    };

    // Asks the handler once for each variable of the band and works out the
    // band's height, grown for wrapped texts.
    EvaluatedBand evaluateBand(const CompiledBand &band)
    {
        EvaluatedBand evaluated;
        double growth = 0;
        for (const CompiledText &text : band.texts) {
            QString value = evaluate(text);
            double height = text.object->rect.height();
            if (text.object->style.wrap && !value.isEmpty()) {
                const double needed = m_measure.wrappedHeight(text.style, text.object->rect.width(), value);
                height = std::max(height, needed);
                growth = std::max(growth, height - text.object->rect.height());
            }
            evaluated.values.push_back(std::move(value));
            evaluated.heights.push_back(height);
        }
        evaluated.height = band.band->height + growth;
        return evaluated;
    }

    void emitBand(const CompiledBand &band, EvaluatedBand &evaluated, double top)
    {
        TReportPage &page = m_document.Page(m_document.PageCount() - 1);
        const QPointF origin(m_layout.margins.left(), top);
        for (size_t i = 0; i < band.texts.size(); ++i) {
            const CompiledText &text = band.texts[i];
            const TReportStyle &style = text.object->style;
            QString &value = evaluated.values[i];
            if (value.isEmpty() && style.frameSides == 0 && qAlpha(style.background) == 0)
                continue;
            if (text.usesPage)
                value.replace(PageMarker, QString::number(m_document.PageCount()));
            if (!style.wrap && !text.usesPages)
                value = m_measure.elided(text.style, text.object->rect.width(), value);
            if (text.usesPages)
                m_pageCountRuns.push_back({m_document.PageCount() - 1, page.Runs().size()});
            const QRectF rect(text.object->rect.topLeft() + origin,
                              QSizeF(text.object->rect.width(), evaluated.heights[i]));
            page.AddRun(rect, value, text.style);
        }
        for (const TReportLineObject &line : band.band->lines)
            page.AddLine(line.line.translated(origin), line.width, line.color);
    }

    // Places a band below the last one, on a new page when it does not fit
    // together with keepWith millimetres of what follows it. The band is
    // evaluated before the page breaks, so the handler sees the rows in order.
    void placeBand(const CompiledBand &band, double keepWith = 0)
    {
        if (!band.present())
            return;
        EvaluatedBand evaluated = evaluateBand(band);
        if (m_y + evaluated.height + keepWith > m_bodyBottom && m_y > m_bodyTop) {
            finishPage();
            startPage();
        }
        emitBand(band, evaluated, m_y);
        m_y += evaluated.height;
        m_lastPlacedRow = m_report.m_currentRow;
    }

    // Places a band of the page's own (title, page header, page footer).
    void placeFixed(const CompiledBand &band)
    {
        if (!band.present())
            return;
        EvaluatedBand evaluated = evaluateBand(band);
        emitBand(band, evaluated, m_y);
        m_y += evaluated.height;
    }

    void startPage()
    {
        const bool first = m_document.PageCount() == 0;
        m_document.AddPage();
        m_y = m_layout.margins.top();
        if (first)
            placeFixed(m_title);
        placeFixed(m_pageHeader);
        for (size_t level = 0; level < m_openGroups; ++level) {
            if (m_layout.groups[level].repeatHeader)
                placeFixed(m_headers[level]);
        }
        m_bodyTop = m_y;
    }

    // The page footer belongs to the page's last row.
    void finishPage()
    {
        const int row = std::exchange(m_report.m_currentRow, m_lastPlacedRow);
        m_y = m_bodyBottom;
        placeFixed(m_pageFooter);
        m_report.m_currentRow = row;
        m_document.Page(m_document.PageCount() - 1).Squeeze();
    }

    void resolvePageCount()
    {
        const QString count = QString::number(m_document.PageCount());
        for (const auto &[pageIndex, run] : m_pageCountRuns) {
            TReportPage &page = m_document.Page(pageIndex);
            QString text = page.Text(page.Runs()[run]).toString();
            page.SetText(run, text.replace(PagesMarker, count));
        }
    }

    TReport &m_report;
    const TReportLayout &m_layout;
    TReportDocument &m_document;
    TextMeasure m_measure;
    const QDateTime m_now;
    const QString m_dateFormat;

    CompiledBand m_title, m_pageHeader, m_data, m_summary, m_pageFooter;
    std::vector<std::vector<Segment>> m_conditions;
    std::vector<CompiledBand> m_headers, m_footers;

    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0; // where the page footer starts
    int m_lastPlacedRow = -1;
    size_t m_openGroups = 0; // groups whose header printed and whose footer did not yet
    std::vector<std::pair<int, size_t>> m_pageCountRuns; // runs that print [PAGES]
};

namespace {
const SystemClock &systemClock()
{
    static const SystemClock clock;
    return clock;
}
} // namespace

TReport::TReport() : m_clock(&systemClock()), m_document(std::make_unique<TReportDocument>()) {}

TReport::~TReport() = default;

void TReport::LoadFromFile(const QString &fileName)
{
    SetLayout(TReportLayout::Load(fileName));
}

void TReport::SetLayout(const TReportLayout &layout)
{
    m_layout = layout;
    m_hasLayout = true;
}

QVariant TReport::FieldValue(const QString &fieldName) const
{
    const auto field = m_fieldIndex.constFind(fieldName.toUpper());
    if (m_currentRow < 0 || field == m_fieldIndex.constEnd())
        return {};
    return m_source->Value(m_currentRow, *field);
}

void TReport::PrepareReport()
{
    if (!m_hasLayout)
        throw AppError(QStringLiteral("No report layout has been loaded."));
    m_fieldIndex.clear();
    if (m_source) {
        const QStringList names = m_source->FieldNames();
        for (int i = 0; i < names.size(); ++i)
            m_fieldIndex.insert(names[i].toUpper(), i);
    }
    auto document = std::make_unique<TReportDocument>();
    document->title = m_layout.name;
    document->pageSize = m_layout.pageSize;
    document->orientation = m_layout.orientation;
    // No row is current outside the preparation, also when the handler throws.
    struct RowReset
    {
        int &row;
        ~RowReset() { row = -1; }
    } reset{m_currentRow};
    TReportBuilder(*this, *document).run();
    m_document = std::move(document);
}

void TReport::ShowReport(Prompter &prompter, QWidget *parent)
{
    PrepareReport();
    ShowPreparedReport(prompter, parent);
}

void TReport::ShowPreparedReport(Prompter &prompter, QWidget *parent)
{
    TReportPreview preview(*m_document, prompter, parent);
    prompter.runDialog(preview);
}

void TReport::ExportPdf(const QString &fileName) const
{
    ReportOutput::ExportPdf(*m_document, fileName);
}

void TReport::Print() const
{
    ReportOutput::Print(*m_document);
}
