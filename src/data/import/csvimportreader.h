#pragma once

#include "data/import/importreader.h"
#include "data/import/importvalues.h"

#include <QStringList>
#include <initializer_list>
#include <optional>

// The base of the readers of delimited files: it finds the header row (a
// title line may stand above it), the columns by name in any order and any
// case, reads the rows twice (first their dates, to decide the order of day
// and month from the whole file, then the records) and keeps each row's
// reason when it cannot be read.
class TCsvImportReader : public TImportReader
{
public:
    bool Recognises(const QString &text) const final;
    TImportReading Read(const QString &text, const TImportChoices &choices) final;

protected:
    // A row of the file.
    class Row
    {
    public:
        Row(const QStringList &fields, int line) : m_fields(fields), m_line(line) {}
        // The field in the column, trimmed; empty for a column the file
        // lacks (-1) or a short row.
        QString operator[](int column) const;
        int Line() const { return m_line; }
        int Size() const { return int(m_fields.size()); }

    private:
        const QStringList &m_fields;
        int m_line;
    };

    // The columns of the header: each found by its name in any case.
    class Columns
    {
    public:
        explicit Columns(const QStringList &header) : m_header(header) {}
        int Find(const char *name) const;            // -1 when missing
        int FindAny(std::initializer_list<const char *> names) const;
        int FindStarting(const char *prefix) const;  // "Amount (" for "Amount (EUR)"
        bool HasAll(std::initializer_list<const char *> names) const;

    private:
        QStringList m_header;
    };

    // The columns of a start and an end, each a date and a time of day.
    struct SpanColumns
    {
        int startDate = -1, startTime = -1, endDate = -1, endTime = -1;
        void Find(const Columns &columns, const char *startDateName, const char *startTimeName,
                  const char *endDateName, const char *endTimeName);
        void Vote(const Row &row, ImportValues::TDateOrderVote &vote) const;
    };

    // True when the header row is this format's.
    virtual bool IsHeader(const Columns &columns) const = 0;
    // Looks the format's columns up once, before the rows.
    virtual void Prepare(const Columns &columns) = 0;
    // Hands the row's date fields to the vote.
    virtual void VoteDates(const Row &row, ImportValues::TDateOrderVote &vote) const = 0;
    // Reads the row into the record (line set), throwing TImportRowError
    // when it cannot.
    virtual void Convert(const Row &row, TImportRecord &record) const = 0;
    // A row that is not a record and not a fault (a footer); none by default.
    virtual bool IsFooter(const Row &) const { return false; }
    // Runs once all rows are read.
    virtual void Finish(TImportReading &) const {}

    // Value readers for Convert: each throws TImportRowError naming what
    // (the "start date") when the field cannot be read. An empty optional
    // field reads as nothing.
    QDate date(const QString &text, const char *what) const;
    int timeOfDay(const QString &text, const char *what) const;
    qint64 duration(const QString &text, const char *what) const;
    std::optional<qint64> optionalDuration(const QString &text, const char *what) const;
    std::optional<double> number(const QString &text, const char *what) const;
    std::optional<bool> flag(const QString &text, const char *what) const;
    // The local date and time of a day and a time of day.
    static QDateTime localMoment(const QDate &date, int msecsOfDay);
    // The local moment of a date field and a time field; which is "start"
    // or "end" (for "the start date", "the end time").
    QDateTime moment(const QString &dateText, const QString &timeText, const char *which) const;
    // Tags given in one field, separated by commas.
    static QStringList tagList(const QString &text);

    TDateOrder order() const { return m_order; }

private:
    // The header's record number among the first few, or -1.
    int headerIndex(const QString &text, QChar separator) const;

    TDateOrder m_order = TDateOrder::DayFirst;
};
