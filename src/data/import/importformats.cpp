/*
 * Chooses the import format and reads the text with it. Readers are tried in the order Readers
 * lists them, and the first that recognises the text reads it. Empty text, text no reader
 * recognises, and a reading with nothing in it each raise AppError.
 */
#include "data/import/importreader.h"

#include "core/apperror.h"
#include "data/import/clockifyreader.h"
#include "data/import/harvestreader.h"
#include "data/import/importtext.h"
#include "data/import/kimaireader.h"
#include "data/import/timewarriorreader.h"
#include "data/import/togglreader.h"
#include "data/import/zorvantreader.h"

std::vector<std::unique_ptr<TImportReader>> ImportFormats::Readers()
{
    // Clockify before Toggl Track and both before our own: their headers
    // share column names, and each test looks for what sets its format apart.
    std::vector<std::unique_ptr<TImportReader>> readers;
    // A fresh set of readers is made for each call, since Read keeps state such as the column
    // positions and the date order.
    readers.push_back(std::make_unique<TClockifyReader>());
    readers.push_back(std::make_unique<TTogglReader>());
    readers.push_back(std::make_unique<THarvestReader>());
    readers.push_back(std::make_unique<TKimaiReader>());
    readers.push_back(std::make_unique<TZorvantReader>());
    readers.push_back(std::make_unique<TTimewarriorReader>());
    return readers;
}

TImportReading ImportFormats::Read(const QString &text, const TImportChoices &choices)
{
    // Text of only whitespace counts as empty.
    if (QStringView(text).trimmed().isEmpty())
        throw AppError(QStringLiteral("The file is empty."));
    for (const auto &reader : Readers()) {
        if (!reader->Recognises(text))
            continue;
        // Errors from Read propagate, and later readers are not tried.
        TImportReading reading = reader->Read(text, choices);
        // A reading that has only unreadable or left-out rows is still returned.
        if (reading.records.empty() && reading.unreadable.empty() && reading.leftOut.empty())
            throw AppError(QStringLiteral("The file holds no records."));
        return reading;
    }
    throw AppError(QStringLiteral("The file is in no format the import knows. It reads the CSV "
                                  "exports of Toggl Track, Clockify, Harvest, Kimai and Zorvant Time "
                                  "Tracker and Timewarrior's JSON export; the first line must hold "
                                  "the column names."));
}

TImportReading ImportFormats::ReadFile(const QString &path, const TImportChoices &choices)
{
    // The file's text comes from ImportText::ReadFile and is then read like any other text.
    return Read(ImportText::ReadFile(path), choices);
}
