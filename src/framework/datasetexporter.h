#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Clock;
class QAbstractItemModel;
class QFileDevice;

namespace ExportDocument {
struct Parts;
class Writer;
} // namespace ExportDocument

// Writes every column of a list, titled by the model's horizontal header, as
// a document: a header line, the column titles, one line per row, a footer
// line and the date of the export after "Created:". Numbers are aligned to
// the right, everything else to the left. In CSV and on the clipboard a text
// that a spreadsheet would take for a formula (one that starts with =, +, -,
// @, a tab or a carriage return) gets a leading apostrophe; numbers and dates
// are written as they are.
//
// "CSV (data)" is for other programs rather than for people: the column
// titles and the rows only, values in forms that read the same everywhere
// (see DataText), no byte order mark; a text that starts with an apostrophe
// gets one more, so that a reader can take the guard off again.
class TDatasetExporter
{
public:
    enum class Format { Html, Word, Text, Rtf, Clipboard, Csv, CsvData };

    struct FormatInfo
    {
        Format format;
        QString name;        // as the export dialog lists it
        QString description; // the file type in the save dialog
        QString extension;   // without the dot; empty for the clipboard
        QString filter() const; // "Text Files (*.txt)"
    };
    // Every format, in the order the export dialog offers them.
    static const QList<FormatInfo> &Formats();
    static const FormatInfo &Info(Format format);

    // Told the number of rows written so far and the total every few rows and
    // at the end; returning false cancels the export.
    using Progress = std::function<bool(int done, int total)>;

    explicit TDatasetExporter(const QAbstractItemModel &model);

    // A "%d" in either line stands for the number of rows. By default the
    // header is the program's title and the footer the record count.
    void SetHeader(const QString &text) { m_header = text; }
    void SetFooter(const QString &text) { m_footer = text; }

    // QLocale patterns; by default the locale's short date (with the year in
    // four digits), long date and short time formats.
    void SetDateFormat(const QString &format) { m_dateFormat = format; }
    void SetDateTimeFormat(const QString &format) { m_dateTimeFormat = format; }
    void SetTimeFormat(const QString &format) { m_timeFormat = format; }

    // The fields (column titles of the model) whose times are durations:
    // written as hours, minutes and seconds in every locale.
    void SetDurationFields(const QStringList &fields) { m_durationFields = fields; }

    // Where the export date comes from; the system clock when not set.
    void SetClock(const Clock *clock) { m_clock = clock; }

    // Which of the model's columns are written (by column number); every
    // column when not set.
    void SetColumnFilter(std::function<bool(int column)> written) { m_written = std::move(written); }

    // Writes the document to the file, replacing it. Returns false when the
    // progress cancelled (the file is then left untouched). A file that
    // cannot be written throws AppError. The clipboard format writes the
    // clipboard's text.
    bool ExportToFile(Format format, const QString &path, const Progress &progress = {}) const;

    // Puts the list on the clipboard as tab-separated text.
    bool CopyToClipboard(const Progress &progress = {}) const;

    // A value as every format shows it: Booleans as "True"/"False", dates,
    // date-times and times in the formats above, the first day of the
    // calendar (30 Dec 1899, a date not set) as nothing, a duration's time as
    // "hh:mm:ss", numbers without grouping.
    QString ValueText(const QVariant &value, bool duration = false) const;

    // A value as "CSV (data)" writes it, the same in every locale: dates as
    // 2026-03-02, date-times as 2026-03-02T14:05:00, times as 14:05:00,
    // durations as hours, minutes and seconds with the hours unpadded
    // (0:05:30, 27:00:00), numbers with a decimal point and no grouping,
    // Booleans as true and false, a date not set as nothing.
    static QString DataText(const QVariant &value, bool duration = false);

private:
    ExportDocument::Parts DocumentParts() const;
    // Feeds every row to the writer, handing its output to the file (when
    // given) as it goes.
    bool Fill(ExportDocument::Writer &writer, QFileDevice *file, const Progress &progress,
              bool data = false) const;

    QList<int> writtenColumns() const;

    const QAbstractItemModel &m_model;
    std::function<bool(int)> m_written;
    const Clock *m_clock = nullptr;
    QLocale m_locale;
    QString m_header;
    QString m_footer;
    QString m_dateFormat;
    QString m_dateTimeFormat;
    QString m_timeFormat;
    QStringList m_durationFields;
};
