#include "framework/export/textwriter.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <unicode/uchar.h>

namespace ExportDocument {

namespace {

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

} // namespace

TextWriter::TextWriter(const Parts &parts) : Writer(parts)
{
    for (const Column &column : parts.columns)
        m_widths << displayWidth(column.title);
}

void TextWriter::row(int, const QStringList &cells)
{
    QStringList line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        line << oneLine(cells[i]);
        m_widths[i] = std::max(m_widths[i], displayWidth(line[i]));
    }
    m_rows << line.join(u'\t');
}

void TextWriter::finish()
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

void TextWriter::write(const QString &line)
{
    m_out += (line + u'\n').toUtf8();
}

QString TextWriter::layout(const QStringList &cells) const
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

} // namespace ExportDocument
