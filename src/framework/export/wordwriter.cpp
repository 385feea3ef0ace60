/*
 * Writes the main part of a word-processing document as UTF-8 XML. The constructor opens the body
 * with a bold heading paragraph and, when there are columns, a bordered full-width table with a
 * repeating title row. row() adds one shaded row per call; finish() closes the table, adds the
 * footer and creation paragraphs and ends the body. All text passes through xmlText.
 */
#include "framework/export/wordwriter.h"

namespace ExportDocument {

namespace {

// XML text: the markup characters escaped, the control characters that XML
// cannot hold left out.
QString xmlText(QString text)
{
    // XML 1.0 cannot hold control characters other than line break and tab; paragraph() later
    // turns line breaks into <w:br/>.
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\n' && c != u'\t'; });
    return text.toHtmlEscaped();
}

QString hex(const QColor &color)
{
    // name() gives #rrggbb and the attributes take RRGGBB, so white becomes FFFFFF.
    return color.name().mid(1).toUpper();
}

// Lines of the text are separated by breaks within the one paragraph.
QString paragraph(const QString &text, bool right, const QString &runStyle)
{
    QString p = right ? QStringLiteral("<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r>")
                      : QStringLiteral("<w:p><w:r>");
    // xml:space="preserve" keeps leading and trailing blanks. Each line break closes the w:t, adds
    // a break and reopens it, so "a\nb" gives a, a break, then b in one run.
    p += runStyle + QLatin1String("<w:t xml:space=\"preserve\">")
         + xmlText(text).replace(QLatin1Char('\n'),
                                 QLatin1String("</w:t><w:br/><w:t xml:space=\"preserve\">"))
         + QLatin1String("</w:t></w:r></w:p>");
    return p;
}

} // namespace

WordWriter::WordWriter(const Parts &parts) : Writer(parts)
{
    QString start = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body>\n");
    start += paragraph(parts.header, false,
                       QStringLiteral("<w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr>"));
    if (!parts.columns.isEmpty()) {
        start +=
            QLatin1String("<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders>");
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

void WordWriter::row(int index, const QStringList &cells)
{
    m_out += tableRow(cells, oddRow(index) ? OddRowColor : TableColor, {}, {}).toUtf8();
}

void WordWriter::finish()
{
    QString end = m_parts.columns.isEmpty() ? QString() : QStringLiteral("</w:tbl>\n");
    end += paragraph(m_parts.footer, false, {}) + paragraph(m_parts.created, false, {})
           + QLatin1String("</w:body></w:document>\n");
    m_out += end.toUtf8();
}

QString WordWriter::tableRow(const QStringList &cells, const QColor &background,
                             const QString &runStyle, const QString &rowStyle) const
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

} // namespace ExportDocument
