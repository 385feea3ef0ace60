#pragma once

#include "framework/export/exportdocument.h"

namespace ExportDocument {

// The main part of a word processing document (word/document.xml): the
// header, a table with grid lines and a shaded title row that repeats on
// every page, the footer. DocxPackage packs it into the document file.
class WordWriter : public Writer
{
public:
    explicit WordWriter(const Parts &parts);
    void row(int index, const QStringList &cells) override;
    void finish() override;

private:
    QString tableRow(const QStringList &cells, const QColor &background, const QString &runStyle,
                     const QString &rowStyle) const;
};

} // namespace ExportDocument
