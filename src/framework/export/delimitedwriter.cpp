#include "framework/export/delimitedwriter.h"

#include <QRegularExpression>

namespace ExportDocument {

namespace {

QString csvField(const QString &text)
{
    static const QRegularExpression special(QStringLiteral("[,\"\\r\\n]|^\\s|\\s$"));
    if (!special.match(text).hasMatch())
        return text;
    return u'"' + QString(text).replace(u'"', QLatin1String("\"\"")) + u'"';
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
    QStringList out;
    for (const QString &field : fields)
        out << (m_style == Style::Tabs ? oneLine(field) : csvField(field));
    m_out += (out.join(m_style == Style::Tabs ? u'\t' : u',')
              + (m_style == Style::Tabs ? QLatin1String("\n") : QLatin1String("\r\n")))
                 .toUtf8();
}

} // namespace ExportDocument
