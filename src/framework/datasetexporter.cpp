#include "framework/datasetexporter.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "core/datetimevalue.h"
#include "core/messages.h"
#include "core/prompter.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <memory>
#include <unicode/uchar.h>
#include <zip.h>

namespace ExportDocument {

struct Column
{
    QString title;
    bool number;
};

struct Parts
{
    QString header;
    QList<Column> columns;
    QString footer;
    QString created;
};

// One document format: started from the parts, fed the rows in order, then
// finished. The bytes written so far are taken out as they come, so a long
// list never sits in memory as a whole document.
class Writer
{
public:
    explicit Writer(const Parts &parts) : m_parts(parts) {}
    virtual ~Writer() = default;
    // A cell that holds a text rather than a number, date, time or Boolean,
    // as the format writes it before row() gets it.
    virtual QString textCell(const QString &text) const { return text; }
    virtual void row(int index, const QStringList &cells) = 0;
    virtual void finish() = 0;
    QByteArray take() { return std::exchange(m_out, {}); }

protected:
    const Parts &m_parts;
    QByteArray m_out;
};

} // namespace ExportDocument

using namespace ExportDocument;
using Format = TDatasetExporter::Format;

namespace {

constexpr int ProgressStep = 200;

// Table colours as colour values: red in the low byte, then green, then blue.
QColor fromColorValue(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
const QColor TableColor = fromColorValue(16777167);
const QColor HeaderColor = fromColorValue(3368601);
const QColor HeaderTextColor = Qt::white;
const QColor OddRowColor = Qt::white;

// Rows are counted from 1, so the first row is an odd one.
bool oddRow(int index)
{
    return index % 2 == 0;
}

QString cannotWrite(const QString &path, const QString &reason)
{
    return QStringLiteral("The file %1 could not be written:\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Values on one line: line breaks and tabs become blanks.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    }
    return text;
}

QString htmlText(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

// A value that is a web address or a mail address becomes a live link.
QString htmlCell(const QString &text)
{
    static const QRegularExpression web(QStringLiteral("^(?:(?:https?|ftp)://|www\\.)\\S+$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mail(QStringLiteral("^[^\\s@:/]+@[^\\s@]+\\.[^\\s@]+$"));
    if (!text.contains(u'.')) // neither kind of address; spares the patterns
        return htmlText(text);
    QString target;
    if (web.match(text).hasMatch())
        target = text.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
                     ? QLatin1String("http://") + text
                     : text;
    else if (mail.match(text).hasMatch())
        target = QLatin1String("mailto:") + text;
    if (target.isEmpty())
        return htmlText(text);
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}

class HtmlWriter : public Writer
{
public:
    explicit HtmlWriter(const Parts &parts) : Writer(parts)
    {
        QString start = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                       "<title>%1</title>\n<style>\n"
                                       "body { background: %2; font-family: Arial,Helvetica; }\n"
                                       "table { border-collapse: collapse; background: %3; }\n"
                                       "th, td { border: 1px solid #808080; padding: 2px 6px;"
                                       " text-align: left; vertical-align: top; }\n"
                                       "th { background: %4; color: %5; font-weight: bold; }\n"
                                       "tr.odd { background: %2; }\n"
                                       "th.number, td.number { text-align: right; }\n"
                                       "</style>\n</head>\n<body>\n<h2>%1</h2>\n<table>\n<tr>")
                            .arg(htmlText(parts.header), OddRowColor.name(), TableColor.name(),
                                 HeaderColor.name(), HeaderTextColor.name());
        for (const Column &column : parts.columns)
            start += tag(QStringLiteral("th"), column) + htmlText(column.title)
                     + QLatin1String("</th>");
        m_out = (start + QLatin1String("</tr>\n")).toUtf8();
    }

    void row(int index, const QStringList &cells) override
    {
        QString line =
            oddRow(index) ? QStringLiteral("<tr class=\"odd\">") : QStringLiteral("<tr>");
        for (qsizetype i = 0; i < cells.size(); ++i)
            line += tag(QStringLiteral("td"), m_parts.columns[i]) + htmlCell(cells[i])
                    + QLatin1String("</td>");
        m_out += (line + QLatin1String("</tr>\n")).toUtf8();
    }

    void finish() override
    {
        m_out += QStringLiteral("</table>\n<p>%1</p>\n<p>%2</p>\n</body>\n</html>\n")
                     .arg(htmlText(m_parts.footer), htmlText(m_parts.created))
                     .toUtf8();
    }

private:
    static QString tag(const QString &name, const Column &column)
    {
        return QLatin1Char('<') + name
               + (column.number ? QLatin1String(" class=\"number\">") : QLatin1String(">"));
    }
};

// RTF text: the control characters escaped, line breaks and tabs as control
// words, everything beyond ASCII as a Unicode escape.
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}')
            out += '\\' + QByteArray(1, char(u));
        else if (u == u'\n')
            out += "\\line ";
        else if (u == u'\t')
            out += "\\tab ";
        else if (u >= 0x20 && u < 0x80)
            out += char(u);
        else if (u >= 0x80)
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    return out;
}

QByteArray rtfColor(const QColor &color)
{
    return "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green())
           + "\\blue" + QByteArray::number(color.blue()) + ';';
}

class RtfWriter : public Writer
{
public:
    explicit RtfWriter(const Parts &parts) : Writer(parts)
    {
        m_out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\n"
                "{\\colortbl;"
                + rtfColor(TableColor) + rtfColor(HeaderColor) + rtfColor(HeaderTextColor)
                + rtfColor(OddRowColor)
                + "}\n\\margt101\\margb101\\margl461\\margr562\n"
                  "\\pard\\plain\\f0\\fs20\\b "
                + rtfText(parts.header) + "\\par\n";
        if (parts.columns.isEmpty())
            return;
        m_oddRow = rowDefinition(OddRowColorIndex);
        m_evenRow = rowDefinition(TableColorIndex);
        QStringList titles;
        for (const Column &column : parts.columns)
            titles << column.title;
        writeRow(rowDefinition(HeaderColorIndex),
                 "\\b\\cf" + QByteArray::number(HeaderTextColorIndex), titles);
    }

    void row(int index, const QStringList &cells) override
    {
        writeRow(oddRow(index) ? m_oddRow : m_evenRow, {}, cells);
    }

    void finish() override
    {
        m_out += "\\pard\\plain\\f0\\fs16 " + rtfText(m_parts.footer) + "\\par\n"
                 + rtfText(m_parts.created) + "\\par\n}\n";
    }

private:
    // Indexes into the colour table written above.
    enum { TableColorIndex = 1, HeaderColorIndex, HeaderTextColorIndex, OddRowColorIndex };
    static constexpr int CellWidth = 1400;

    // A table row's cells with grid lines and the background colour.
    QByteArray rowDefinition(int background) const
    {
        QByteArray definition = "\\trowd\\trgaph60";
        for (qsizetype i = 0; i < m_parts.columns.size(); ++i)
            definition += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                          "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clcbpat"
                          + QByteArray::number(background) + "\\cellx"
                          + QByteArray::number(CellWidth * (i + 1));
        return definition + '\n';
    }

    void writeRow(const QByteArray &definition, const QByteArray &style, const QStringList &cells)
    {
        m_out += definition;
        for (qsizetype i = 0; i < cells.size(); ++i)
            m_out += "\\pard\\intbl\\plain\\f0\\fs16" + style
                     + (m_parts.columns[i].number ? "\\qr " : "\\ql ") + rtfText(cells[i])
                     + "\\cell\n";
        m_out += "\\row\n";
    }

    QByteArray m_oddRow;
    QByteArray m_evenRow;
};

// The columns a text takes in a fixed-width font: a character with its
// combining marks, joiners and modifiers takes one, or two when it is wide
// (East Asian wide and full-width characters, emoji shown as pictures).
qsizetype displayWidth(const QString &text)
{
    // Latin, Greek and Cyrillic letters and their like take one column each.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x0300; }))
        return text.size();
    qsizetype width = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0 && end != start;
         end = graphemes.toNextBoundary()) {
        int columns = 1;
        for (const char32_t c : QStringView(text).sliced(start, end - start).toUcs4()) {
            const int eastAsian = u_getIntPropertyValue(UChar32(c), UCHAR_EAST_ASIAN_WIDTH);
            if (eastAsian == U_EA_WIDE || eastAsian == U_EA_FULLWIDTH || c == 0xFE0F
                || u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION))
                columns = 2;
        }
        width += columns;
        start = end;
    }
    return width;
}

// A fixed-width plain text table, each column as wide as its widest value,
// so that every value is whole and the columns line up. The widths are known
// only after the last row, so the rows are kept until then, each as one
// string of tab-separated cells.
class TextWriter : public Writer
{
public:
    explicit TextWriter(const Parts &parts) : Writer(parts)
    {
        for (const Column &column : parts.columns)
            m_widths << displayWidth(column.title);
    }

    void row(int, const QStringList &cells) override
    {
        QStringList line;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            line << oneLine(cells[i]);
            m_widths[i] = std::max(m_widths[i], displayWidth(line[i]));
        }
        m_rows << line.join(u'\t');
    }

    void finish() override
    {
        QStringList titles, rules;
        for (qsizetype i = 0; i < m_parts.columns.size(); ++i) {
            titles << m_parts.columns[i].title;
            rules << QString(m_widths[i], u'-');
        }
        write(oneLine(m_parts.header));
        write({});
        write(layout(titles));
        write(layout(rules));
        for (const QString &row : std::as_const(m_rows))
            write(layout(row.split(u'\t')));
        m_rows.clear();
        write({});
        write(oneLine(m_parts.footer));
        write(oneLine(m_parts.created));
    }

private:
    void write(const QString &line) { m_out += (line + u'\n').toUtf8(); }

    QString layout(const QStringList &cells) const
    {
        QStringList fitted;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QString padding(m_widths[i] - displayWidth(cells[i]), u' ');
            fitted << (m_parts.columns[i].number ? padding + cells[i] : cells[i] + padding);
        }
        QString line = fitted.join(QLatin1String("  "));
        while (line.endsWith(u' '))
            line.chop(1);
        return line;
    }

    QList<qsizetype> m_widths;
    QStringList m_rows;
};

// One record per line: comma-separated values quoted where needed (CSV), or
// tab-separated values on single lines (the clipboard's text, which pastes
// into spreadsheet cells). The data flavour of CSV has the column titles and
// the rows only.
class DelimitedWriter : public Writer
{
public:
    enum class Style { Csv, Tabs, Data };

    DelimitedWriter(const Parts &parts, Style style) : Writer(parts), m_style(style)
    {
        // The byte order mark tells spreadsheets that the file is UTF-8.
        if (style == Style::Csv)
            m_out = "\xEF\xBB\xBF";
        QStringList titles;
        for (const Column &column : parts.columns)
            titles << textCell(column.title);
        if (style != Style::Data)
            line({textCell(parts.header)});
        line(titles);
    }

    // Spreadsheets take a field that starts with one of these for a formula
    // (tab and carriage return because some skip them before one); a
    // leading apostrophe makes them show the text as it is. The clipboard's
    // text is pasted into spreadsheets, so it is guarded alike. Numbers and
    // dates never come here, so a negative amount stays a number.
    // In the data flavour a leading apostrophe is doubled too, so that a
    // reader takes exactly one off wherever it finds one before these.
    QString textCell(const QString &text) const override
    {
        static const QString formulaStart = QStringLiteral("=+-@\t\r");
        if (text.isEmpty()
            || !(formulaStart.contains(text.front())
                 || (m_style == Style::Data && text.front() == u'\'')))
            return text;
        return u'\'' + text;
    }

    void row(int, const QStringList &cells) override { line(cells); }

    void finish() override
    {
        if (m_style == Style::Data)
            return;
        line({textCell(m_parts.footer)});
        line({textCell(m_parts.created)});
    }

private:
    static QString csvField(const QString &text)
    {
        static const QRegularExpression special(QStringLiteral("[,\"\\r\\n]|^\\s|\\s$"));
        if (!special.match(text).hasMatch())
            return text;
        return u'"' + QString(text).replace(u'"', QLatin1String("\"\"")) + u'"';
    }

    void line(const QStringList &fields)
    {
        QStringList out;
        for (const QString &field : fields)
            out << (m_style == Style::Tabs ? oneLine(field) : csvField(field));
        m_out += (out.join(m_style == Style::Tabs ? u'\t' : u',')
                  + (m_style == Style::Tabs ? QLatin1String("\n") : QLatin1String("\r\n")))
                     .toUtf8();
    }

    Style m_style;
};

// XML text: the markup characters escaped, the control characters that XML
// cannot hold left out.
QString xmlText(QString text)
{
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\n' && c != u'\t'; });
    return text.toHtmlEscaped();
}

// The main part of a word processing document (word/document.xml): the
// header, a table with grid lines and a shaded title row that repeats on
// every page, the footer.
class WordWriter : public Writer
{
public:
    explicit WordWriter(const Parts &parts) : Writer(parts)
    {
        QString start = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
            "<w:body>\n");
        start += paragraph(parts.header, false,
                           QStringLiteral("<w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr>"));
        if (!parts.columns.isEmpty()) {
            start += QLatin1String(
                "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders>");
            for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
                start += QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"4\" w:space=\"0\""
                                        " w:color=\"808080\"/>")
                             .arg(QLatin1String(side));
            start += QLatin1String("</w:tblBorders></w:tblPr><w:tblGrid>")
                     + QStringLiteral("<w:gridCol w:w=\"1400\"/>").repeated(parts.columns.size())
                     + QLatin1String("</w:tblGrid>\n");
            QStringList titles;
            for (const Column &column : parts.columns)
                titles << column.title;
            start += tableRow(titles, HeaderColor,
                              QStringLiteral("<w:rPr><w:b/><w:color w:val=\"%1\"/></w:rPr>")
                                  .arg(hex(HeaderTextColor)),
                              QStringLiteral("<w:trPr><w:tblHeader/></w:trPr>"));
        }
        m_out = start.toUtf8();
    }

    void row(int index, const QStringList &cells) override
    {
        m_out += tableRow(cells, oddRow(index) ? OddRowColor : TableColor, {}, {}).toUtf8();
    }

    void finish() override
    {
        QString end = m_parts.columns.isEmpty() ? QString() : QStringLiteral("</w:tbl>\n");
        end += paragraph(m_parts.footer, false, {}) + paragraph(m_parts.created, false, {})
               + QLatin1String("</w:body></w:document>\n");
        m_out += end.toUtf8();
    }

private:
    static QString hex(const QColor &color) { return color.name().mid(1).toUpper(); }

    QString tableRow(const QStringList &cells, const QColor &background, const QString &runStyle,
                     const QString &rowStyle) const
    {
        const QString cellStart =
            QStringLiteral("<w:tc><w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"%1\"/>"
                           "</w:tcPr>")
                .arg(hex(background));
        QString row = QLatin1String("<w:tr>") + rowStyle;
        for (qsizetype i = 0; i < cells.size(); ++i)
            row += cellStart + paragraph(cells[i], m_parts.columns[i].number, runStyle)
                   + QLatin1String("</w:tc>");
        return row + QLatin1String("</w:tr>\n");
    }

    // Lines of the text are separated by breaks within the one paragraph.
    static QString paragraph(const QString &text, bool right, const QString &runStyle)
    {
        QString p = right ? QStringLiteral("<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r>")
                          : QStringLiteral("<w:p><w:r>");
        p += runStyle + QLatin1String("<w:t xml:space=\"preserve\">")
             + xmlText(text).replace(QLatin1Char('\n'),
                                     QLatin1String("</w:t><w:br/><w:t xml:space=\"preserve\">"))
             + QLatin1String("</w:t></w:r></w:p>");
        return p;
    }
};

const QByteArray ContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>\n";

const QByteArray PackageRelations =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"word/document.xml\"/>"
    "</Relationships>\n";

// Packs a word processing document whose main part was written to a file:
// the content types first, as readers expect, then the relations and the
// document itself.
void writeDocx(const QString &path, const QString &documentFile)
{
    int code = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw AppError(cannotWrite(path, reason));
    }
    const auto fail = [&] {
        const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        throw AppError(cannotWrite(path, reason));
    };
    // The quickest compression: the document part of a long list is large
    // and so repetitive that the stronger levels gain little and take
    // several times as long.
    const auto add = [&](const char *name, zip_source_t *source) {
        const zip_int64_t index =
            source ? zip_file_add(archive, name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            fail();
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) < 0)
            fail();
    };
    const auto buffer = [&](const QByteArray &bytes) {
        return zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    };
    add("[Content_Types].xml", buffer(ContentTypes));
    add("_rels/.rels", buffer(PackageRelations));
    add("word/document.xml",
        zip_source_file(archive, QFile::encodeName(documentFile).constData(), 0, 0));
    if (zip_close(archive) < 0)
        fail();
}

// Hands on what the writer has produced so far.
void flush(Writer &writer, QFileDevice &file)
{
    const QByteArray bytes = writer.take();
    if (file.write(bytes) != bytes.size())
        throw AppError(cannotWrite(file.fileName(), file.errorString()));
}

std::unique_ptr<Writer> fileWriter(Format format, const Parts &parts)
{
    switch (format) {
    case Format::Html: return std::make_unique<HtmlWriter>(parts);
    case Format::Word: return std::make_unique<WordWriter>(parts);
    case Format::Text: return std::make_unique<TextWriter>(parts);
    case Format::Rtf: return std::make_unique<RtfWriter>(parts);
    case Format::Clipboard:
        return std::make_unique<DelimitedWriter>(parts, DelimitedWriter::Style::Tabs);
    case Format::Csv: return std::make_unique<DelimitedWriter>(parts, DelimitedWriter::Style::Csv);
    case Format::CsvData:
        return std::make_unique<DelimitedWriter>(parts, DelimitedWriter::Style::Data);
    }
    return {};
}

bool isNumber(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A value the formats write as a number, date, time or Boolean; every other
// value is written as text.
bool isTypedValue(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return true;
    default:
        return isNumber(typeId);
    }
}

// A column's type is the type of its first value that is not null.
bool numberColumn(const QAbstractItemModel &model, int column)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QVariant value = model.index(row, column).data();
        if (!value.isNull())
            return isNumber(value.typeId());
    }
    return false;
}

// A date format that writes the year in full: a year of two digits reads as
// another century in some programs ("12/30/99").
QString withFullYear(QString format)
{
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(shortYear, QStringLiteral("yyyy"));
}

// A duration as hours, minutes and seconds, the hours going past 24 and
// written with at least this many digits.
QString durationText(qint64 msecs, int hourDigits = 2)
{
    const qint64 seconds = msecs / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, hourDigits, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString withRowCount(QString text, int rows)
{
    return text.replace(QLatin1String("%d"), QString::number(rows));
}

} // namespace

QString TDatasetExporter::FormatInfo::filter() const
{
    return QStringLiteral("%1 (*.%2)").arg(description, extension);
}

const QList<TDatasetExporter::FormatInfo> &TDatasetExporter::Formats()
{
    static const QList<FormatInfo> formats = {
        {Format::Html, QStringLiteral("HTML"), QStringLiteral("HTML Documents"),
         QStringLiteral("html")},
        {Format::Word, QStringLiteral("Word"), QStringLiteral("Word Documents"),
         QStringLiteral("docx")},
        {Format::Text, QStringLiteral("Text"), QStringLiteral("Text Files"), QStringLiteral("txt")},
        {Format::Rtf, QStringLiteral("RTF"), QStringLiteral("Rich Text Format"),
         QStringLiteral("rtf")},
        {Format::Clipboard, QStringLiteral("Clipboard"), {}, {}},
        {Format::Csv, QStringLiteral("CSV"), QStringLiteral("CSV Files"), QStringLiteral("csv")},
        {Format::CsvData, QStringLiteral("CSV (data)"), QStringLiteral("CSV Files"),
         QStringLiteral("csv")},
    };
    return formats;
}

const TDatasetExporter::FormatInfo &TDatasetExporter::Info(Format format)
{
    for (const FormatInfo &info : Formats()) {
        if (info.format == format)
            return info;
    }
    Q_UNREACHABLE();
}

TDatasetExporter::TDatasetExporter(const QAbstractItemModel &model)
    : m_model(model),
      m_header(Prompter::applicationTitle()),
      m_footer(Messages::text(Msg::RecordCount)),
      m_dateFormat(withFullYear(m_locale.dateFormat(QLocale::ShortFormat))),
      m_dateTimeFormat(m_locale.dateFormat(QLocale::LongFormat)),
      m_timeFormat(m_locale.timeFormat(QLocale::ShortFormat))
{
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
}

QString TDatasetExporter::ValueText(const QVariant &value, bool duration) const
{
    if (value.isNull())
        return {};
    if (duration && value.typeId() == QMetaType::QTime)
        return durationText(value.toTime().msecsSinceStartOfDay());
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        // The first day of the calendar stands for a date that is not set.
        if (value.toDate() == DateTimeValue::origin())
            return {};
        return m_locale.toString(value.toDate(), m_dateFormat);
    case QMetaType::QDateTime: return m_locale.toString(value.toDateTime(), m_dateTimeFormat);
    case QMetaType::QTime: return m_locale.toString(value.toTime(), m_timeFormat);
    case QMetaType::Double:
    case QMetaType::Float:
        return m_locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default: return value.toString();
    }
}

QString TDatasetExporter::DataText(const QVariant &value, bool duration)
{
    if (value.isNull())
        return {};
    if (duration && value.typeId() == QMetaType::QTime)
        return durationText(value.toTime().msecsSinceStartOfDay(), 1);
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QDate:
        if (value.toDate() == DateTimeValue::origin())
            return {};
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default: return value.toString();
    }
}

Parts TDatasetExporter::DocumentParts() const
{
    const int rows = m_model.rowCount();
    const QDateTime now = m_clock ? m_clock->now() : SystemClock().now();
    Parts parts;
    parts.header = withRowCount(m_header, rows);
    parts.footer = withRowCount(m_footer, rows);
    parts.created = QLatin1String("Created: ") + m_locale.toString(now, m_dateTimeFormat);
    for (int column : writtenColumns())
        parts.columns.append({m_model.headerData(column, Qt::Horizontal).toString(),
                              numberColumn(m_model, column)});
    return parts;
}

QList<int> TDatasetExporter::writtenColumns() const
{
    QList<int> columns;
    for (int column = 0; column < m_model.columnCount(); ++column)
        if (!m_written || m_written(column))
            columns << column;
    return columns;
}

bool TDatasetExporter::Fill(Writer &writer, QFileDevice *file, const Progress &progress,
                            bool data) const
{
    const int rows = m_model.rowCount();
    const QList<int> columns = writtenColumns();
    QList<bool> durations;
    for (int column : columns)
        durations << m_durationFields.contains(
            m_model.headerData(column, Qt::Horizontal).toString());
    QStringList cells;
    for (int row = 0; row < rows; ++row) {
        if (row % ProgressStep == 0) {
            if (file)
                flush(writer, *file);
            if (progress && !progress(row, rows))
                return false;
        }
        cells.clear();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QVariant value = m_model.index(row, columns[i]).data();
            const QString text =
                data ? DataText(value, durations[i]) : ValueText(value, durations[i]);
            cells << (isTypedValue(value.typeId()) ? text : writer.textCell(text));
        }
        writer.row(row, cells);
    }
    writer.finish();
    if (file)
        flush(writer, *file);
    return !progress || progress(rows, rows);
}

bool TDatasetExporter::ExportToFile(Format format, const QString &path,
                                    const Progress &progress) const
{
    const Parts parts = DocumentParts();
    const std::unique_ptr<Writer> writer = fileWriter(format, parts);
    if (format == Format::Word) {
        QTemporaryFile document;
        if (!document.open())
            throw AppError(cannotWrite(path, document.errorString()));
        if (!Fill(*writer, &document, progress))
            return false;
        document.close();
        writeDocx(path, document.fileName());
        return true;
    }
    // A cancelled or failed export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(cannotWrite(path, file.errorString()));
    if (!Fill(*writer, &file, progress, format == Format::CsvData))
        return false;
    if (!file.commit())
        throw AppError(cannotWrite(path, file.errorString()));
    return true;
}

bool TDatasetExporter::CopyToClipboard(const Progress &progress) const
{
    const Parts parts = DocumentParts();
    DelimitedWriter writer(parts, DelimitedWriter::Style::Tabs);
    if (!Fill(writer, nullptr, progress))
        return false;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(writer.take()));
    return true;
}
