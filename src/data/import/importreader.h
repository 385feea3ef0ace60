#pragma once

#include "data/import/importrecord.h"

#include <QString>
#include <memory>
#include <vector>

// One source format of the import: it tells whether a file is in its format
// and reads the whole file into records. Rows it cannot read are listed with
// their line and reason; a file it cannot read at all (unbalanced quotes,
// dates that mix both orders) throws AppError naming the line.
class TImportReader
{
public:
    virtual ~TImportReader() = default;

    // The format's name, as the preview shows it ("Toggl Track").
    virtual QString Name() const = 0;
    // True when the text is in this format, judged by its header (not the
    // file's name).
    virtual bool Recognises(const QString &text) const = 0;
    virtual TImportReading Read(const QString &text, const TImportChoices &choices) = 0;
};

namespace ImportFormats {

// A reader of every known format, in the order they are tried.
std::vector<std::unique_ptr<TImportReader>> Readers();

// Reads the text with the reader of its format; a text no reader knows
// throws AppError.
TImportReading Read(const QString &text, const TImportChoices &choices = {});

// The file's text (see ImportText) read as above.
TImportReading ReadFile(const QString &path, const TImportChoices &choices = {});

} // namespace ImportFormats
