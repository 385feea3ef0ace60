/*
 * Reads a report layout from XML into a TReportLayout. Load opens the file and hands its bytes to
 * Parse, which runs a one-use LayoutParser. parse expects a root <report>, readReport sends each
 * child to readPage, readGroup or readBand, and readBand reads the band's <text> and <line>
 * objects. An unknown element or attribute, a repeated element or a bad value throws AppError with
 * the file name, line and column. Band heights are checked only after the whole report is read,
 * because <page> and the page header and footer may come later in the file.
 */
#include "reports/engine/reportlayout.h"

#include "core/apperror.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <initializer_list>

// Hashes every look that readText sets on a text, so a TReportStyle can key a QHash such as the
// document's style index.
size_t qHash(const TReportStyle &style, size_t seed)
{
    return qHashMulti(seed, style.fontFamily, style.fontSize, style.bold, style.italic,
                      style.underline, style.color, style.background, style.alignment,
                      style.wrap, style.frameSides, style.frameWidth);
}

QSizeF TReportLayout::PaperSize() const
{
    // The page size in millimetres, with width and height swapped in landscape; for example A4 at
    // 210 x 297 becomes 297 x 210.
    const QSizeF size = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

namespace {

class LayoutParser
{
public:
    LayoutParser(const QByteArray &xml, const QString &fileName) : m_xml(xml), m_fileName(fileName)
    {
    }

    TReportLayout parse()
    {
        // False here means the input holds no element at all, or has a syntax error before the
        // first one.
        if (!m_xml.readNextStartElement())
            fail(QStringLiteral("the file holds no report"));
        if (m_xml.name() != u"report")
            fail(QStringLiteral("the file must start with <report>, not <%1>").arg(m_xml.name()));
        readReport();
        return std::move(m_layout);
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        failAt(m_xml.lineNumber(), m_xml.columnNumber(), what);
    }

    // line and column are passed in, so a check made after the reader has moved on, like
    // checkBandHeights, can point at a stored position.
    [[noreturn]] void failAt(qint64 line, qint64 column, const QString &what) const
    {
        throw AppError(QStringLiteral("The report layout file %1 is not valid (line %2, column %3): %4.")
                           .arg(m_fileName)
                           .arg(line)
                           .arg(column)
                           .arg(what));
    }

    void checkAttributes(std::initializer_list<QStringView> allowed) const
    {
        // Any attribute not in the list fails, so a misspelt attribute is reported instead of
        // ignored.
        for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
            if (std::find(allowed.begin(), allowed.end(), attribute.name()) == allowed.end())
                fail(QStringLiteral("<%1> has no attribute \"%2\"")
                         .arg(m_xml.name(), attribute.name()));
        }
    }

    QString text(QStringView name, const QString &fallback = {}) const
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        // An attribute that is present but empty gives an empty string, not the fallback; flag,
        // colour, choice and frameSides then treat empty like missing.
        const QString key = name.toString();
        return attributes.hasAttribute(key) ? attributes.value(key).toString() : fallback;
    }

    double number(QStringView name, double fallback) const
    {
        // A missing attribute gives the fallback. A present one must parse as a double of 0 or
        // more, so size="-1" and size="" both throw, while no size on <report> gives 9.
        if (!m_xml.attributes().hasAttribute(name.toString()))
            return fallback;
        bool ok = false;
        const double value = text(name).toDouble(&ok);
        if (!ok || value < 0)
            fail(QStringLiteral("\"%1\" must be a number of 0 or more").arg(name));
        return value;
    }

    double requiredNumber(QStringView name) const
    {
        // The 0 passed on to number is never used, since the attribute is known to be there.
        if (!m_xml.attributes().hasAttribute(name.toString()))
            fail(QStringLiteral("<%1> needs the attribute \"%2\"").arg(m_xml.name(), name));
        return number(name, 0);
    }

    bool flag(QStringView name, bool fallback) const
    {
        // Only exactly true or false is accepted; "True" or "1" fails.
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        if (value != u"true" && value != u"false")
            fail(QStringLiteral("\"%1\" must be true or false").arg(name));
        return value == u"true";
    }

    QRgb colour(QStringView name, QRgb fallback) const
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        // Takes what QColor::fromString takes, such as named colours and #rrggbb, and keeps the
        // alpha through rgba().
        const QColor parsed = QColor::fromString(value);
        if (!parsed.isValid())
            fail(QStringLiteral("\"%1\" is not a colour").arg(value));
        return parsed.rgba();
    }

    // One of the given words, mapped to its value.
    template <typename T>
    T choice(QStringView name, std::initializer_list<std::pair<QStringView, T>> words, T fallback) const
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        // Words compare exactly, with case; the error lists all allowed words in the given order.
        for (const auto &[word, result] : words) {
            if (value == word)
                return result;
        }
        QStringList allowed;
        for (const auto &word : words)
            allowed << word.first.toString();
        fail(QStringLiteral("\"%1\" must be one of: %2").arg(name, allowed.join(QStringLiteral(", "))));
    }

    int frameSides() const
    {
        // The value is a comma-separated list; spaces around words are trimmed, empty items are
        // skipped and sides are ORed. Example: "left, top" gives Left|Top, "none,left" gives Left,
        // and a missing attribute gives 0.
        const QString value = text(u"frame");
        int sides = 0;
        for (const QString &side : value.split(u',', Qt::SkipEmptyParts)) {
            const QString word = side.trimmed();
            if (word == u"all")
                sides |= TReportStyle::AllSides;
            else if (word == u"left")
                sides |= TReportStyle::Left;
            else if (word == u"top")
                sides |= TReportStyle::Top;
            else if (word == u"right")
                sides |= TReportStyle::Right;
            else if (word == u"bottom")
                sides |= TReportStyle::Bottom;
            else if (word != u"none")
                fail(QStringLiteral("\"frame\" must be all, none or a list of left, top, right, bottom"));
        }
        return sides;
    }

    void readReport()
    {
        checkAttributes({u"name", u"font", u"size"});
        m_layout.name = text(u"name");
        // These defaults are where each text's style starts; a text may override the family and
        // size with its own attributes.
        m_defaultStyle.fontFamily = text(u"font", QStringLiteral("Sans Serif"));
        m_defaultStyle.fontSize = number(u"size", 9);

        // Pointers to m_layout's own bands, so readBand fills the layout in place; present marks a
        // band already read.
        const QHash<QString, TReportBand *> bands = {
            {QStringLiteral("title"), &m_layout.title},
            {QStringLiteral("pageheader"), &m_layout.pageHeader},
            {QStringLiteral("data"), &m_layout.data},
            {QStringLiteral("summary"), &m_layout.summary},
            {QStringLiteral("pagefooter"), &m_layout.pageFooter},
        };
        bool pageRead = false;
        while (m_xml.readNextStartElement()) {
            const QString element = m_xml.name().toString();
            // <page>, the top-level <group> and each band may each come once, in any order; a
            // second one reaches the "may appear only once" branch.
            if (element == u"page" && !pageRead) {
                readPage();
                pageRead = true;
            } else if (element == u"group" && m_layout.groups.empty()) {
                readGroup();
            } else if (bands.contains(element) && !bands[element]->present) {
                // The page header and footer are read with canGrow false, so their texts may not
                // grow and their height is checked against the page as a whole.
                const bool pageBand = element == u"pageheader" || element == u"pagefooter";
                readBand(*bands[element], {u"height"}, !pageBand);
            } else if (element == u"page" || element == u"group" || bands.contains(element)) {
                fail(QStringLiteral("<%1> may appear only once here").arg(element));
            } else {
                fail(QStringLiteral("<%1> is not part of a report").arg(element));
            }
        }
        // readNextStartElement also returns false on a syntax error, so the loop ending does not
        // by itself mean the file was well formed.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        // Runs last because <page> may come after the bands and changes the room.
        checkBandHeights();
    }

    // Every band other than the page's own must fit on a page between the
    // page header and the page footer.
    void checkBandHeights() const
    {
        // Room is the paper height less both margins and the page header and footer. Example: A4
        // portrait is 297 mm; margins of 10 and 10, a 15 mm header and a 10 mm footer leave 252
        // mm, so a 260 mm data band fails.
        const double room = m_layout.PaperSize().height() - m_layout.margins.top() - m_layout.margins.bottom()
                            - (m_layout.pageHeader.present ? m_layout.pageHeader.height : 0)
                            - (m_layout.pageFooter.present ? m_layout.pageFooter.height : 0);
        for (const BandPlace &band : m_bandPlaces) {
            // Page bands fail only when the room is negative, other bands when taller than the
            // room; the first failing band throws at the place where it was read, with the room
            // shown to one decimal and never below 0.
            if (band.pageBand ? room < 0 : band.height > room)
                failAt(band.line, band.column,
                       band.pageBand
                           ? QStringLiteral("the page header and page footer are taller than the page")
                           : QStringLiteral("<%1> is %2 mm high, but a page has room for %3 mm between "
                                            "its page header and page footer")
                                 .arg(band.element)
                                 .arg(band.height)
                                 .arg(std::max(0.0, room), 0, 'f', 1));
        }
    }

    void readPage()
    {
        checkAttributes({u"size", u"orientation", u"left", u"top", u"right", u"bottom"});
        // Only A4 and Letter are known; a <page> without attributes gives A4, portrait and 10 mm
        // margins.
        m_layout.pageSize = QPageSize(choice<QPageSize::PageSizeId>(
            u"size", {{u"A4", QPageSize::A4}, {u"Letter", QPageSize::Letter}}, QPageSize::A4));
        m_layout.orientation = choice<QPageLayout::Orientation>(
            u"orientation", {{u"portrait", QPageLayout::Portrait}, {u"landscape", QPageLayout::Landscape}},
            QPageLayout::Portrait);
        m_layout.margins = QMarginsF(number(u"left", 10), number(u"top", 10), number(u"right", 10),
                                     number(u"bottom", 10));
        // Any content inside <page> is skipped unread.
        m_xml.skipCurrentElement();
    }

    void readGroup()
    {
        checkAttributes({u"condition"});
        TReportGroup group;
        group.condition = text(u"condition");
        if (group.condition.isEmpty())
            fail(QStringLiteral("<group> needs a condition"));
        // The group is stored before its children are read, so nested groups follow it and the
        // vector runs from outer to inner. It is then reached by index, because a nested push_back
        // may reallocate the vector and would leave a reference dangling.
        m_layout.groups.push_back(group);
        const size_t level = m_layout.groups.size() - 1;
        bool nested = false;
        while (m_xml.readNextStartElement()) {
            const QStringView element = m_xml.name();
            if (element == u"header" && !m_layout.groups[level].header.present) {
                // repeat is read while the reader is still on <header>, since readBand moves it on
                // to the band's children.
                m_layout.groups[level].repeatHeader = flag(u"repeat", false);
                readBand(m_layout.groups[level].header, {u"height", u"repeat"});
            } else if (element == u"footer" && !m_layout.groups[level].footer.present) {
                readBand(m_layout.groups[level].footer);
            } else if (element == u"group" && !nested) {
                nested = true;
                readGroup();
            } else {
                fail(QStringLiteral("a group holds at most one <header>, one <footer> and one <group>, "
                                    "not this <%1>")
                         .arg(element));
            }
        }
    }

    // canGrow: false for the page header and footer, which keep their height.
    void readBand(TReportBand &band, std::initializer_list<QStringView> attributes = {u"height"},
                  bool canGrow = true)
    {
        checkAttributes(attributes);
        band.present = true;
        // The height is required for every band; number rejects negative values.
        band.height = requiredNumber(u"height");
        // The place is recorded at the band's start tag, so a later height error points at it;
        // pageBand is the inverse of canGrow.
        m_bandPlaces.push_back({m_xml.name().toString(), m_xml.lineNumber(), m_xml.columnNumber(),
                                band.height, !canGrow});
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"text")
                band.texts.push_back(readText(canGrow));
            else if (m_xml.name() == u"line")
                band.lines.push_back(readLine());
            else
                fail(QStringLiteral("a band holds <text> and <line> objects, not <%1>").arg(m_xml.name()));
        }
    }

    TReportTextObject readText(bool canGrow)
    {
        checkAttributes({u"x", u"y", u"width", u"height", u"font", u"size", u"bold", u"italic",
                         u"underline", u"color", u"background", u"align", u"valign", u"wrap", u"grow",
                         u"frame", u"framewidth", u"skipblanklines"});
        TReportTextObject object;
        // x and y default to 0; width and height are required.
        object.rect = QRectF(number(u"x", 0), number(u"y", 0), requiredNumber(u"width"),
                             requiredNumber(u"height"));
        TReportStyle &style = object.style;
        // The style starts from the report's font and size. bold, italic and underline default to
        // false rather than to any report setting.
        style = m_defaultStyle;
        style.fontFamily = text(u"font", style.fontFamily);
        style.fontSize = number(u"size", style.fontSize);
        style.bold = flag(u"bold", false);
        style.italic = flag(u"italic", false);
        style.underline = flag(u"underline", false);
        style.color = colour(u"color", style.color);
        style.background = colour(u"background", style.background);
        // The horizontal and vertical flags are ORed; with neither attribute the text is
        // left-aligned and centred vertically.
        style.alignment = choice<int>(u"align", {{u"left", Qt::AlignLeft}, {u"center", Qt::AlignHCenter},
                                                 {u"right", Qt::AlignRight}},
                                      Qt::AlignLeft)
                          | choice<int>(u"valign", {{u"top", Qt::AlignTop}, {u"center", Qt::AlignVCenter},
                                                    {u"bottom", Qt::AlignBottom}},
                                        Qt::AlignVCenter);
        object.grow = flag(u"grow", false);
        if (object.grow && !canGrow)
            fail(QStringLiteral("a text of <%1> cannot grow").arg(m_bandPlaces.back().element));
        // A growing text always wraps, whatever wrap says.
        style.wrap = object.grow || flag(u"wrap", false);
        style.frameSides = frameSides();
        style.frameWidth = number(u"framewidth", style.frameWidth);
        object.skipBlankLines = flag(u"skipblanklines", false);
        // Reads the text up to </text>; ErrorOnUnexpectedElement makes a child element set the
        // reader's error, which is checked below.
        object.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(QStringLiteral("<text> holds plain text only"));
        return object;
    }

    TReportLineObject readLine()
    {
        checkAttributes({u"x1", u"y1", u"x2", u"y2", u"width", u"color"});
        TReportLineObject object;
        // Coordinates default to 0 and, like all numbers here, may not be negative.
        object.line = QLineF(number(u"x1", 0), number(u"y1", 0), number(u"x2", 0), number(u"y2", 0));
        object.width = number(u"width", object.width);
        object.color = colour(u"color", object.color);
        // Moves on to </line>, ignoring any content.
        m_xml.skipCurrentElement();
        return object;
    }

    // Where a band was read, for the check of its height once the page is known.
    struct BandPlace
    {
        QString element;
        // The reader's position when the band's start tag was read.
        qint64 line;
        qint64 column;
        double height;
        bool pageBand; // the page header or footer
    };

    QXmlStreamReader m_xml;
    QString m_fileName;
    TReportLayout m_layout;
    // Filled by readReport from <report>'s attributes before any band or text is read.
    TReportStyle m_defaultStyle;
    std::vector<BandPlace> m_bandPlaces;
};

} // namespace

TReportLayout TReportLayout::Parse(const QByteArray &xml, const QString &fileName)
{
    // A new parser is made for each call and read once.
    return LayoutParser(xml, fileName).parse();
}

TReportLayout TReportLayout::Load(const QString &fileName)
{
    QFile file(fileName);
    // Opening failures throw with the file's error text; parse failures throw with a position in
    // the file.
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("The report layout file %1 could not be opened: %2.")
                           .arg(fileName, file.errorString()));
    return Parse(file.readAll(), fileName);
}
