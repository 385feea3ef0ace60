/*
 * Reads Harvest's detailed time CSV, which gives each record a day and hours but no clock times.
 * Convert places every record at midnight of its day with the hours as its duration and marks the
 * start time unknown. Finish then gives each day's records consecutive times from DayStartHour, in
 * file order. Rows that Convert rejects are not in reading.records, so they take no place in the
 * day.
 */
#include "data/import/harvestreader.h"

#include "data/import/importtimes.h"

#include <QHash>

bool THarvestReader::IsHeader(const Columns &columns) const
{
    return columns.HasAll({"Date", "Client", "Project", "Task", "Notes", "Hours"})
           && columns.FindAny({"Billable?", "Invoiced?"}) >= 0;
}

void THarvestReader::Prepare(const Columns &columns)
{
    m_date = columns.Find("Date");
    m_client = columns.Find("Client");
    m_project = columns.Find("Project");
    m_task = columns.Find("Task");
    m_notes = columns.Find("Notes");
    m_hours = columns.Find("Hours");
    m_billable = columns.Find("Billable?");
    m_invoiced = columns.Find("Invoiced?");
    m_rate = columns.Find("Billable Rate");
    m_amount = columns.Find("Billable Amount");
}

void THarvestReader::VoteDates(const Row &row, ImportValues::TDateOrderVote &vote) const
{
    vote.Add(row[m_date], row.Line());
}

void THarvestReader::Convert(const Row &row, TImportRecord &record) const
{
    record.client = row[m_client];
    record.project = row[m_project];
    record.category = row[m_task];
    record.notes = row[m_notes];
    record.billable = flag(row[m_billable], "billable flag");
    // An empty invoiced flag reads as false, while billable stays unknown.
    record.invoiced = flag(row[m_invoiced], "invoiced flag").value_or(false);
    record.rate = number(row[m_rate], "billable rate");
    record.amount = number(row[m_amount], "billable amount");
    record.startTimeKnown = false;
    // The day's place of the record is given in Finish.
    SetRecordTimes(record, localMoment(date(row[m_date], "date"), 0), std::nullopt,
                   duration(row[m_hours], "hours"));
}

void THarvestReader::Finish(TImportReading &reading) const
{
    // Example: two records of 1.5 h and 2 h on one day become 09:00–10:30 and 10:30–12:30.
    QHash<QDate, qint64> laid; // the time laid on each day so far
    for (TImportRecord &record : reading.records) {
        const QDate day = record.start.date();
        qint64 &offset = laid[day];
        // Offsets are added in milliseconds since the epoch, so each record's span is elapsed time
        // from the day's start.
        const qint64 dayStart = LocalTimes::At(day, DayStartHour * 3600 * 1000).toMSecsSinceEpoch();
        record.start = LocalTimes::FromInstant(dayStart + offset);
        record.end = LocalTimes::FromInstant(dayStart + offset + record.durationMs);
        // The offset is keyed by the record's original day, even when the laid times run past
        // midnight.
        offset += record.durationMs;
    }
}
