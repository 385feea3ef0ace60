#pragma once

#include "framework/export/exportdocument.h"

namespace ExportDocument {

// A fixed-width plain text table, each column as wide as its widest value,
// so that every value is whole and the columns line up. The widths are known
// only after the last row, so the rows are kept until then, each as one
// string of tab-separated cells.
class TextWriter : public Writer
{
public:
    explicit TextWriter(const Parts &parts);
    void row(int index, const QStringList &cells) override;
    void finish() override;

private:
    void write(const QString &line);
    QString layout(const QStringList &cells) const;

    QList<qsizetype> m_widths;
    QStringList m_rows;
};

} // namespace ExportDocument
