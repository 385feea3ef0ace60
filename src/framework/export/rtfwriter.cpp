/*
 * Writes an RTF document into m_out: a colour table, a bold heading, a bordered table, then the
 * footer lines. The constructor builds the odd and even row definitions once and writes the bold
 * title row. row() reuses those definitions, and finish() closes the document. With no columns, no
 * definitions or title row are made.
 */
#include "framework/export/rtfwriter.h"

namespace ExportDocument {

namespace {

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

} // namespace

RtfWriter::RtfWriter(const Parts &parts) : Writer(parts)
{
    // The colour table begins with an empty entry, so the four colours take indexes 1 to 4 in the
    // enum's order.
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
    writeRow(rowDefinition(HeaderColorIndex), "\\b\\cf" + QByteArray::number(HeaderTextColorIndex),
             titles);
}

void RtfWriter::row(int index, const QStringList &cells)
{
    writeRow(oddRow(index) ? m_oddRow : m_evenRow, {}, cells);
}

void RtfWriter::finish()
{
    m_out += "\\pard\\plain\\f0\\fs16 " + rtfText(m_parts.footer) + "\\par\n"
             + rtfText(m_parts.created) + "\\par\n}\n";
}

QByteArray RtfWriter::rowDefinition(int background) const
{
    // \trgaph60 sets the half-gap between cells to 60 twips. \cellx gives each cell's right edge,
    // so with CellWidth 1400, three columns end at 1400, 2800 and 4200.
    QByteArray definition = "\\trowd\\trgaph60";
    for (qsizetype i = 0; i < m_parts.columns.size(); ++i)
        definition += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                      "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clcbpat"
                      + QByteArray::number(background) + "\\cellx"
                      + QByteArray::number(CellWidth * (i + 1));
    return definition + '\n';
}

void RtfWriter::writeRow(const QByteArray &definition, const QByteArray &style,
                         const QStringList &cells)
{
    m_out += definition;
    for (qsizetype i = 0; i < cells.size(); ++i)
        m_out += "\\pard\\intbl\\plain\\f0\\fs16" + style
                 + (m_parts.columns[i].number ? "\\qr " : "\\ql ") + rtfText(cells[i])
                 + "\\cell\n";
    m_out += "\\row\n";
}

} // namespace ExportDocument
