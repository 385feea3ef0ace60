#include "reports/engine/report.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "core/localeformats.h"
#include "core/prompter.h"
#include "core/taskprogress.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportpreview.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

#include <limits>
#include <map>
#include <optional>

namespace {

// The stand-in for the page number until the page is known.
constexpr QChar PageMarker(0xE000);
constexpr QChar PagesMarker = ReportPagesMarker;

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
    quint16 style;     // the box's look
    quint16 lineStyle; // a wrapping text's lines: the box's look without its frame and background
    bool usesPage;
    bool usesPages;
    double below; // a growing text: the band's room below its box
};

struct CompiledBand
{
    const TReportBand *band = nullptr;
    std::vector<CompiledText> texts;
    bool present() const { return band && band->present; }
    double height() const { return present() ? band->height : 0; }
};

// Lengths are compared with this much play, so sums of millimetres that
// come out a hair over still fit.
constexpr double Play = 1e-4;

// Measures texts as they will be drawn, on a fine reference resolution. A
// report repeats most of its texts (dates, times, amounts, names), so the
// widths and the broken lines are kept per text.
class TextMeasure
{
public:
    explicit TextMeasure(const TReportDocument &document)
        : m_document(document), m_device(1, 1, QImage::Format_Mono)
    {
        m_device.setDotsPerMeterX(qRound(Dpi / 0.0254));
        m_device.setDotsPerMeterY(qRound(Dpi / 0.0254));
    }

    // The distance from one line of the style to the next, in millimetres.
    double lineHeight(quint16 style) { return measure(style).lineHeight; }

    // The text broken into the lines it takes in a box of the given width:
    // at its own line breaks, then at word boundaries (inside a word only
    // when the word is wider than the box). Lines lose their trailing blanks.
    QStringList lines(quint16 style, double width, const QString &text)
    {
        Measure &measure = this->measure(style);
        auto &known = measure.wrapped[width];
        const auto found = known.constFind(text);
        if (found != known.constEnd())
            return *found;
        if (known.size() >= MaxKept)
            known.clear();
        return known.insert(text, wrap(measure, width, text)).value();
    }

    QString elided(quint16 style, double width, const QString &text)
    {
        const double pixels = toPixels(width);
        Measure &measure = this->measure(style);
        if (advance(measure, text) <= pixels)
            return text;
        return measure.metrics.elidedText(text, Qt::ElideRight, pixels);
    }

private:
    static constexpr double Dpi = 720;
    static constexpr qsizetype MaxKept = 20000; // texts kept per style, or per style and width

    struct Measure
    {
        QFont font;
        QFontMetricsF metrics;
        double lineHeight; // millimetres
        QHash<QString, double> advances;                  // reference pixels
        std::map<double, QHash<QString, QStringList>> wrapped; // by box width
    };

    // The width inside the box, in reference pixels.
    static double toPixels(double width) { return (width - 2 * ReportTextInset) * Dpi / 25.4; }

    static QString withoutTrailingBlanks(QStringView line)
    {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1].isSpace())
            --end;
        return line.left(end).toString();
    }

    static double advance(Measure &measure, const QString &text)
    {
        const auto found = measure.advances.constFind(text);
        if (found != measure.advances.constEnd())
            return *found;
        if (measure.advances.size() >= MaxKept)
            measure.advances.clear();
        return *measure.advances.insert(text, measure.metrics.horizontalAdvance(text));
    }

    QStringList wrap(Measure &measure, double width, const QString &text)
    {
        const double pixels = toPixels(width);
        QStringList lines;
        for (const QStringView paragraph : QStringView(text).split(u'\n')) {
            const QString content = paragraph.toString();
            if (advance(measure, content) <= pixels) {
                lines << withoutTrailingBlanks(paragraph);
                continue;
            }
            QTextLayout layout(content, measure.font, &m_device);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(pixels);
                lines << withoutTrailingBlanks(QStringView(content).mid(line.textStart(), line.textLength()));
            }
            layout.endLayout();
        }
        return lines;
    }

    Measure &measure(quint16 style)
    {
        if (m_measures.size() <= style)
            m_measures.resize(size_t(style) + 1);
        if (!m_measures[style]) {
            const QFont font = ReportOutput::Font(m_document.Style(style));
            const QFontMetricsF metrics(font, &m_device);
            m_measures[style].emplace(Measure{font, metrics, metrics.lineSpacing() * 25.4 / Dpi, {}, {}});
        }
        return *m_measures[style];
    }

    const TReportDocument &m_document;
    QImage m_device;
    std::vector<std::optional<Measure>> m_measures;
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
        m_paperBottom = paper.height() - m_layout.margins.bottom();
        m_bodyBottom = m_paperBottom - m_pageFooter.height();
    }

    // Starts the walk: the first page with the title and the page header.
    void begin()
    {
        const TReportDataSource *source = m_report.m_source;
        m_rows = source ? source->RecordCount() : 0;
        m_report.m_currentRow = m_rows > 0 ? 0 : -1;
        startPage();
        m_keys = m_rows > 0 ? groupKeys(0) : std::vector<QString>();
    }

    // Places up to rows more rows (all that are left when negative), and
    // after the last one the summary, and fills in the page count; stops
    // early once the document holds pages pages. Each row's group footers
    // are known before the row is placed, so the row keeps them on its page.
    // False when progress answered false; the walk can go on from there.
    bool step(qint64 rows, int pages, const std::function<bool(qint64, qint64)> &progress)
    {
        if (m_report.m_source && m_report.m_source->Changed())
            throw AppError(QStringLiteral("The rows of the report changed while its pages were laid out, so "
                                          "it stops here. Run the report again for the rows as they are now."));
        for (; m_row < m_rows && rows != 0 && m_document.PageCount() < pages; ++m_row, --rows) {
            if (progress && !progress(m_row, m_rows))
                return false;
            std::vector<QString> next;
            size_t ending = 0; // the outermost group that ends with the row
            if (m_row + 1 < m_rows) {
                next = groupKeys(m_row + 1);
                ending = firstChange(m_keys, next);
            }
            m_report.m_currentRow = m_row;
            const double footers = footersHeight(ending);
            openGroups(m_opening, footers);
            placeBand(m_data, footers);
            closeGroups(ending);
            m_keys = std::move(next);
            m_opening = ending;
        }
        if (m_row < m_rows || m_document.complete)
            return true;
        m_report.m_currentRow = m_rows - 1;
        placeBand(m_summary);
        finishPage();
        resolvePageCount();
        m_document.complete = true;
        return true;
    }

    bool complete() const { return m_document.complete; }
    qint64 rowsDone() const { return m_row; }
    qint64 rowsTotal() const { return m_rows; }

private:
    CompiledBand compile(const TReportBand &band)
    {
        CompiledBand compiled;
        compiled.band = &band;
        for (const TReportTextObject &object : band.texts) {
            std::vector<Segment> segments = split(object.text, m_report.m_fieldIndex);
            const bool usesPage = uses(segments, Segment::Page);
            const bool usesPages = uses(segments, Segment::Pages);
            TReportStyle lineStyle = object.style;
            lineStyle.frameSides = 0;
            lineStyle.background = qRgba(0, 0, 0, 0);
            const double below = std::max(0.0, band.height - object.rect.bottom());
            compiled.texts.push_back({&object, std::move(segments), m_document.StyleIndex(object.style),
                                      m_document.StyleIndex(lineStyle), usesPage, usesPages, below});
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

    std::vector<QString> groupKeys(int row) const
    {
        std::vector<QString> keys;
        keys.reserve(m_conditions.size());
        for (const std::vector<Segment> &condition : m_conditions) {
            QString key;
            for (const Segment &segment : condition) {
                if (segment.kind == Segment::Literal)
                    key += segment.text;
                else if (segment.kind == Segment::Field)
                    key += m_report.m_source->Value(row, segment.field).toString();
            }
            keys.push_back(std::move(key));
        }
        return keys;
    }

    // The footers printed when the groups from the given level in end.
    double footersHeight(size_t level) const
    {
        double height = 0;
        for (size_t i = level; i < m_footers.size(); ++i)
            height += m_footers[i].height();
        return height;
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
    // one data row on its page, and the footers that row brings when it is
    // also the last row of groups.
    void openGroups(size_t level, double footers)
    {
        for (size_t i = level; i < m_headers.size(); ++i) {
            double keepWith = m_data.height() + footers;
            for (size_t inner = i + 1; inner < m_headers.size(); ++inner)
                keepWith += m_headers[inner].height();
            m_openGroups = i;
            placeBand(m_headers[i], keepWith);
            m_afterHeader = m_headers[i].present();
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

    // A text of a band as evaluated: a text that does not wrap is one value,
    // a wrapping one its lines.
    struct EvaluatedText
    {
        QString value;
        QStringList lines;
        double boxHeight = 0; // the box when the whole text is placed at once
    };

    struct EvaluatedBand
    {
        std::vector<EvaluatedText> texts;
        double height = 0; // the band placed whole
        bool grows = false; // holds growing text, so it can be placed in parts
    };

    // Asks the handler once for each variable of the band and works out the
    // band's height, grown for its growing texts. A wrapping text that does
    // not grow keeps the lines its box holds; the last one kept ends in "…"
    // when some are left out.
    EvaluatedBand evaluateBand(const CompiledBand &band)
    {
        EvaluatedBand evaluated;
        evaluated.height = band.band->height;
        for (const CompiledText &text : band.texts) {
            const TReportTextObject &object = *text.object;
            EvaluatedText result;
            result.boxHeight = object.rect.height();
            QString value = evaluate(text);
            if (!object.style.wrap) {
                result.value = std::move(value);
            } else if (!value.isEmpty()) {
                result.lines = m_measure.lines(text.style, object.rect.width(), value);
                const double lineHeight = m_measure.lineHeight(text.style);
                if (object.grow) {
                    result.boxHeight = std::max(result.boxHeight, result.lines.size() * lineHeight);
                    evaluated.height = std::max(evaluated.height,
                                                object.rect.y() + result.boxHeight + text.below);
                } else {
                    const auto fitting =
                        std::max(qsizetype(1), qsizetype((result.boxHeight + Play) / lineHeight));
                    if (result.lines.size() > fitting) {
                        result.lines.resize(fitting);
                        result.lines.back() = m_measure.elided(text.style, object.rect.width(),
                                                               result.lines.back() + u'…');
                    }
                }
            }
            evaluated.grows = evaluated.grows || object.grow;
            evaluated.texts.push_back(std::move(result));
        }
        return evaluated;
    }

    // Lines placed so far of each text of a band that goes on in parts.
    using LineCounts = std::vector<qsizetype>;

    static LineCounts linesLeft(const EvaluatedBand &band, const LineCounts &placed)
    {
        LineCounts left;
        for (size_t i = 0; i < band.texts.size(); ++i)
            left.push_back(band.texts[i].lines.size() - placed[i]);
        return left;
    }

    // The height of a part of a band holding the given lines; the first part
    // holds the band's own height at least.
    double partHeight(const CompiledBand &band, const LineCounts &lines, bool first)
    {
        double height = first ? band.band->height : 0;
        for (size_t i = 0; i < band.texts.size(); ++i) {
            const CompiledText &text = band.texts[i];
            if (text.object->grow && lines[i] > 0)
                height = std::max(height, text.object->rect.y() + lines[i] * m_measure.lineHeight(text.style)
                                              + text.below);
        }
        return height;
    }

    // The lines of each text that fit into a part of the given height; the
    // texts that do not grow all belong to the first part.
    LineCounts linesFitting(const CompiledBand &band, const LineCounts &left, double space)
    {
        LineCounts fitting = left;
        for (size_t i = 0; i < band.texts.size(); ++i) {
            const CompiledText &text = band.texts[i];
            if (!text.object->grow)
                continue;
            const double room = space - text.object->rect.y() - text.below + Play;
            const auto lines = room > 0 ? qsizetype(room / m_measure.lineHeight(text.style)) : 0;
            fitting[i] = std::min(left[i], lines);
        }
        return fitting;
    }

    // Places a band below the last one. A band that does not fit, together
    // with keepWith millimetres of what must follow it on its page, goes on a
    // new page; a growing band taller than the room left starts here and
    // continues on the pages after, line by line. The band is evaluated
    // before the page breaks, so the handler sees the rows in order.
    void placeBand(const CompiledBand &band, double keepWith = 0)
    {
        if (!band.present())
            return;
        EvaluatedBand evaluated = evaluateBand(band);
        LineCounts placed(band.texts.size(), 0);
        bool first = true;
        for (;;) {
            const double room = m_bodyBottom - m_y;
            const LineCounts left = linesLeft(evaluated, placed);
            const double height = first ? evaluated.height : partHeight(band, left, false);
            LineCounts part = left;
            if (height + keepWith > room + Play && (evaluated.grows || !fresh())) {
                // A band that fits on a page goes there whole, unless a group
                // header above it kept room for it here.
                if (!fresh() && (!evaluated.grows || (height <= room + Play && !m_afterHeader))) {
                    newPage();
                    continue;
                }
                // What would fit here but for keepWith leaves the room for it,
                // so some of its lines go on to the next page with it.
                const double space = height <= room + Play ? room - keepWith : room;
                part = linesFitting(band, left, space);
                if (!holdsPart(band, left, part, first, space) && space < room)
                    part = linesFitting(band, left, room);
                if (!holdsPart(band, left, part, first, room)) {
                    if (!fresh()) {
                        newPage();
                        continue;
                    }
                    // Not even a fresh page holds a line: one of each goes on
                    // regardless, so the band comes to an end.
                    for (size_t i = 0; i < part.size(); ++i)
                        part[i] = std::min(left[i], std::max(part[i], qsizetype(1)));
                }
            }
            const bool whole = part == left;
            emitPart(band, evaluated, placed, part, first, m_y, m_bodyBottom);
            m_afterHeader = false;
            m_y += whole && first ? height : partHeight(band, part, first);
            m_lastPlacedRow = m_report.m_currentRow;
            if (whole)
                break;
            for (size_t i = 0; i < placed.size(); ++i)
                placed[i] += part[i];
            first = false;
            newPage();
        }
    }

    // The first part needs the band's own height and a line of each
    // growing text; a later part a line at least.
    bool holdsPart(const CompiledBand &band, const LineCounts &left, const LineCounts &part, bool first,
                   double space) const
    {
        if (!first)
            return std::any_of(part.begin(), part.end(), [](qsizetype lines) { return lines > 0; });
        if (band.band->height > space + Play)
            return false;
        for (size_t i = 0; i < part.size(); ++i) {
            if (left[i] > 0 && part[i] == 0)
                return false;
        }
        return true;
    }

    static bool hasBox(const TReportStyle &style)
    {
        return style.frameSides != 0 || qAlpha(style.background) != 0;
    }

    // Adds a run unless it would reach below limit.
    void addRun(TReportPage &page, const QRectF &rect, const QString &text, quint16 style, bool usesPages,
                double limit)
    {
        if (rect.bottom() > limit + Play)
            return;
        if (usesPages)
            m_pageCountRuns.push_back({m_document.PageCount() - 1, page.Runs().size()});
        page.AddRun(rect, text, style);
    }

    // Puts a part of a band on the current page at top: the given number of
    // lines of each wrapping text after those placed before, and on the
    // first part the band's other objects. Nothing reaching below limit is
    // placed.
    void emitPart(const CompiledBand &band, const EvaluatedBand &evaluated, const LineCounts &placed,
                  const LineCounts &part, bool first, double top, double limit)
    {
        TReportPage &page = m_document.Page(m_document.PageCount() - 1);
        const QPointF origin(m_layout.margins.left(), top);
        const QString pageNumber = QString::number(m_document.PageCount());
        for (size_t i = 0; i < band.texts.size(); ++i) {
            const CompiledText &text = band.texts[i];
            const TReportTextObject &object = *text.object;
            const TReportStyle &style = object.style;
            const EvaluatedText &result = evaluated.texts[i];
            const QRectF designed = object.rect.translated(origin);
            if (!style.wrap) {
                if (!first || (result.value.isEmpty() && !hasBox(style)))
                    continue;
                QString value = result.value;
                if (text.usesPage)
                    value.replace(PageMarker, pageNumber);
                if (!text.usesPages)
                    value = m_measure.elided(text.style, object.rect.width(), value);
                addRun(page, designed, value, text.style, text.usesPages, limit);
                continue;
            }
            const qsizetype from = placed[i];
            const qsizetype count = part[i];
            const bool complete = first && count == result.lines.size();
            if (count == 0 && !(complete && hasBox(style)))
                continue;
            const double lineHeight = m_measure.lineHeight(text.style);
            const QRectF box(designed.topLeft(),
                             QSizeF(designed.width(), complete ? result.boxHeight : count * lineHeight));
            if (hasBox(style))
                addRun(page, box, {}, text.style, false, limit);
            double y = box.top();
            const double spare = box.height() - count * lineHeight;
            if (style.alignment & Qt::AlignVCenter)
                y += spare / 2;
            else if (style.alignment & Qt::AlignBottom)
                y += spare;
            for (qsizetype line = 0; line < count; ++line) {
                QString value = result.lines[from + line];
                if (text.usesPage)
                    value.replace(PageMarker, pageNumber);
                addRun(page, QRectF(box.x(), y + line * lineHeight, box.width(), lineHeight), value,
                       text.lineStyle, text.usesPages && value.contains(PagesMarker), limit);
            }
        }
        if (!first)
            return;
        for (const TReportLineObject &line : band.band->lines) {
            const QLineF placedLine = line.line.translated(origin);
            if (std::max(placedLine.y1(), placedLine.y2()) <= limit + Play)
                page.AddLine(placedLine, line.width, line.color);
        }
    }

    // Places a band of the page's own (title, page header, repeated group
    // header, page footer) whole, leaving out what would reach below limit.
    void placeFixed(const CompiledBand &band, double limit)
    {
        if (!band.present())
            return;
        const EvaluatedBand evaluated = evaluateBand(band);
        const LineCounts none(band.texts.size(), 0);
        emitPart(band, evaluated, none, linesLeft(evaluated, none), true, m_y, limit);
        m_y += evaluated.height;
    }

    // True while the page's body holds nothing yet.
    bool fresh() const { return m_y <= m_bodyTop + Play; }

    void newPage()
    {
        finishPage();
        startPage();
    }

    void startPage()
    {
        const bool first = m_document.PageCount() == 0;
        m_document.AddPage();
        m_y = m_layout.margins.top();
        if (first)
            placeFixed(m_title, m_bodyBottom);
        placeFixed(m_pageHeader, m_bodyBottom);
        for (size_t level = 0; level < m_openGroups; ++level) {
            if (m_layout.groups[level].repeatHeader)
                placeFixed(m_headers[level], m_bodyBottom);
        }
        m_bodyTop = m_y;
    }

    // The page footer belongs to the page's last row.
    void finishPage()
    {
        const int row = std::exchange(m_report.m_currentRow, m_lastPlacedRow);
        m_y = m_bodyBottom;
        placeFixed(m_pageFooter, m_paperBottom);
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
    double m_bodyBottom = 0;  // where the page footer starts
    double m_paperBottom = 0; // the bottom margin's top
    int m_lastPlacedRow = -1;
    bool m_afterHeader = false; // the last band placed is a group header, which kept room for the next
    size_t m_openGroups = 0; // groups whose header printed and whose footer did not yet
    std::vector<std::pair<int, size_t>> m_pageCountRuns; // runs that print [PAGES]

    // Where the walk stands between steps.
    int m_rows = 0;
    int m_row = 0;                // the next row to place
    std::vector<QString> m_keys;  // the group keys of the next row
    size_t m_opening = 0;         // the outermost group that starts with the next row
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
    if (m_currentRow < 0)
        return {};
    // Handlers name the columns as the statement does, in upper case.
    auto field = m_fieldIndex.constFind(fieldName);
    if (field == m_fieldIndex.constEnd())
        field = m_fieldIndex.constFind(fieldName.toUpper());
    if (field == m_fieldIndex.constEnd())
        return {};
    return m_source->Value(m_currentRow, *field);
}

void TReport::indexFields()
{
    if (!m_hasLayout)
        throw AppError(QStringLiteral("No report layout has been loaded."));
    m_fieldIndex.clear();
    if (m_source) {
        const QStringList names = m_source->FieldNames();
        for (int i = 0; i < names.size(); ++i)
            m_fieldIndex.insert(names[i].toUpper(), i);
    }
}

std::unique_ptr<TReportDocument> TReport::newDocument() const
{
    auto document = std::make_unique<TReportDocument>();
    document->title = m_layout.name;
    document->pageSize = m_layout.pageSize;
    document->orientation = m_layout.orientation;
    document->complete = false;
    return document;
}

namespace {
// No row is current outside the layout, also when the handler throws.
struct RowReset
{
    int &row;
    ~RowReset() { row = -1; }
};
} // namespace

bool TReport::PrepareReport(const Progress &progress)
{
    indexFields();
    auto document = newDocument();
    RowReset reset{m_currentRow};
    TReportBuilder builder(*this, *document);
    builder.begin();
    if (!builder.step(-1, std::numeric_limits<int>::max(), progress))
        return false;
    m_builder.reset();
    m_document = std::move(document);
    return true;
}

void TReport::StartReport()
{
    indexFields();
    m_builder.reset();
    m_document = newDocument();
    RowReset reset{m_currentRow};
    m_builder = std::make_unique<TReportBuilder>(*this, *m_document);
    m_builder->begin();
}

bool TReport::layOut(qint64 rows, int pages, const Progress &progress)
{
    if (!m_builder)
        return true;
    RowReset reset{m_currentRow};
    if (!m_builder->step(rows, pages, progress))
        return false;
    if (m_builder->complete())
        m_builder.reset();
    return true;
}

bool TReport::ContinueReport(qint64 rows, const Progress &progress)
{
    return layOut(rows, std::numeric_limits<int>::max(), progress);
}

bool TReport::PrepareFirstPage(const Progress &progress)
{
    return layOut(-1, 2, progress);
}

qint64 TReport::RowsLaidOut() const
{
    return m_builder ? m_builder->rowsDone() : RowCount();
}

qint64 TReport::RowCount() const
{
    return m_builder ? m_builder->rowsTotal() : (m_source ? m_source->RecordCount() : 0);
}

bool TReport::ShowReport(Prompter &prompter, QWidget *parent)
{
    StartReport();
    {
        TaskProgress progress(prompter, *m_clock, QStringLiteral("Preparing the report..."));
        // Cancelled, the layout stays where it stopped: printing or saving
        // the report later lays out the rest.
        if (!PrepareFirstPage(progress.callback()))
            return false;
    }
    TReportPreview preview(*this, prompter, *m_clock, parent);
    preview.SetDefaultPrinterPaper(m_printerPaper);
    prompter.runDialog(preview);
    return true;
}

void TReport::ShowPreparedReport(Prompter &prompter, QWidget *parent)
{
    TReportPreview preview(*m_document, prompter, *m_clock, parent);
    preview.SetDefaultPrinterPaper(m_printerPaper);
    prompter.runDialog(preview);
}

void TReport::ExportPdf(const QString &fileName)
{
    ContinueReport(-1);
    ReportOutput::ExportPdf(*m_document, fileName);
}

void TReport::Print()
{
    ContinueReport(-1);
    ReportOutput::Print(*m_document, m_printerPaper);
}
