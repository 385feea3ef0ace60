#include "framework/export/delimitedwriter.h"

namespace ExportDocument {

namespace {

// A CSV field as it is written: quoted when it holds a separator, a quote
// or a line break, or begins or ends with white space; quotes doubled.
// Appended to the line, as a list of 100 000 rows has millions of fields.
void appendCsvField(QString &line, const QString &text)
{
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    bool quoted = !text.isEmpty() && (blank(text.front()) || blank(text.back()));
    for (qsizetype i = 0; !quoted && i < text.size(); ++i) {
        const QChar c = text[i];
        quoted = c == u',' || c == u'"' || c == u'\r' || c == u'\n';
    }
    if (!quoted) {
        line += text;
        return;
    }
    line += u'"';
    for (const QChar c : text) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

} // namespace

DelimitedWriter::DelimitedWriter(const Parts &parts, Style style) : Writer(parts), m_style(style)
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

QString DelimitedWriter::textCell(const QString &text) const
{
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    if (text.isEmpty()
        || !(formulaStart.contains(text.front())
             || (m_style == Style::Data && text.front() == u'\'')))
        return text;
    return u'\'' + text;
}

void DelimitedWriter::row(int, const QStringList &cells)
{
    line(cells);
}

void DelimitedWriter::finish()
{
    if (m_style == Style::Data)
        return;
    line({textCell(m_parts.footer)});
    line({textCell(m_parts.created)});
}

void DelimitedWriter::line(const QStringList &fields)
{
    const bool tabs = m_style == Style::Tabs;
    qsizetype size = 2;
    for (const QString &field : fields)
        size += field.size() + 3;
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += tabs ? u'\t' : u',';
        if (tabs)
            text += oneLine(fields[i]);
        else
            appendCsvField(text, fields[i]);
    }
    text += tabs ? QLatin1String("\n") : QLatin1String("\r\n");
    m_out += text.toUtf8();
}

} // namespace ExportDocument
