#pragma once

#include "framework/export/exportdocument.h"

namespace ExportDocument {

// A rich text document with a table whose rows are shaded in turn.
class RtfWriter : public Writer
{
public:
    explicit RtfWriter(const Parts &parts);
    void row(int index, const QStringList &cells) override;
    void finish() override;

private:
    // Indexes into the colour table the document starts with.
    enum { TableColorIndex = 1, HeaderColorIndex, HeaderTextColorIndex, OddRowColorIndex };
    static constexpr int CellWidth = 1400;

    // A table row's cells with grid lines and the background colour.
    QByteArray rowDefinition(int background) const;
    void writeRow(const QByteArray &definition, const QByteArray &style, const QStringList &cells);

    QByteArray m_oddRow;
    QByteArray m_evenRow;
};

} // namespace ExportDocument
