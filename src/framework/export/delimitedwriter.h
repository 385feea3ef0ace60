#pragma once

#include "framework/export/exportdocument.h"

namespace ExportDocument {

// One record per line: comma-separated values quoted where needed (CSV), or
// tab-separated values on single lines (the clipboard's text, which pastes
// into spreadsheet cells). The data flavour of CSV has the column titles and
// the rows only.
class DelimitedWriter : public Writer
{
public:
    enum class Style { Csv, Tabs, Data };

    DelimitedWriter(const Parts &parts, Style style);

    // Spreadsheets take a field that starts with one of these for a formula
    // (tab and carriage return because some skip them before one); a
    // leading apostrophe makes them show the text as it is. The clipboard's
    // text is pasted into spreadsheets, so it is guarded alike. Numbers and
    // dates never come here, so a negative amount stays a number.
    // In the data flavour a leading apostrophe is doubled too, so that a
    // reader takes exactly one off wherever it finds one before these.
    QString textCell(const QString &text) const override;
    void row(int index, const QStringList &cells) override;
    void finish() override;

private:
    void line(const QStringList &fields);

    Style m_style;
};

} // namespace ExportDocument
