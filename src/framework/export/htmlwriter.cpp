/*
 * Builds an HTML page as UTF-8 bytes in m_out. The constructor writes the head, the inline style
 * and the table's title row; row() appends one table row per call; finish() closes the table and
 * adds the footer and creation lines. Cell text is escaped and its line breaks become <br>. A cell
 * that wholly matches a web or mail address pattern becomes a link. Number columns get the class
 * "number", which right-aligns them.
 */
#include "framework/export/htmlwriter.h"

#include <QRegularExpression>

namespace ExportDocument {

namespace {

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
    // Both target and text are escaped, so a quote in an address cannot end the href attribute.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

HtmlWriter::HtmlWriter(const Parts &parts) : Writer(parts)
{
    // %1 appears in both the title and the heading, and %2 in both the body and odd-row rules; arg
    // fills every occurrence of each number.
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

void HtmlWriter::row(int index, const QStringList &cells)
{
    // Indexes 0, 2, 4 get the "odd" class and the body's background; the other rows show the
    // table's colour.
    QString line = oddRow(index) ? QStringLiteral("<tr class=\"odd\">") : QStringLiteral("<tr>");
    // Columns are looked up by cell position, so a row needs no more cells than the parts have
    // columns.
    for (qsizetype i = 0; i < cells.size(); ++i)
        line += tag(QStringLiteral("td"), m_parts.columns[i]) + htmlCell(cells[i])
                + QLatin1String("</td>");
    m_out += (line + QLatin1String("</tr>\n")).toUtf8();
}

void HtmlWriter::finish()
{
    m_out += QStringLiteral("</table>\n<p>%1</p>\n<p>%2</p>\n</body>\n</html>\n")
                 .arg(htmlText(m_parts.footer), htmlText(m_parts.created))
                 .toUtf8();
}

QString HtmlWriter::tag(const QString &name, const Column &column)
{
    return QLatin1Char('<') + name
           + (column.number ? QLatin1String(" class=\"number\">") : QLatin1String(">"));
}

} // namespace ExportDocument
