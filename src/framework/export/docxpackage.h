#pragma once

#include <QString>

namespace ExportDocument {

// Packs a word processing document whose main part (as WordWriter writes it)
// was written to a file: the content types first, as readers expect, then
// the relations and the document itself. Throws AppError when the document
// cannot be written.
void writeDocx(const QString &path, const QString &documentFile);

} // namespace ExportDocument
