/*
 * Turns each row of a Toggl Track detailed CSV into an import record. IsHeader recognises the
 * header by seven required columns, and Prepare stores each column's index once. VoteDates and
 * Convert then read every row through those stored indexes. SpanColumns groups the separate start
 * and end date and time columns, so the date-order vote and the conversion read the same four
 * fields.
 */
#include "data/import/togglreader.h"

#include "data/import/importtimes.h"

bool TTogglReader::IsHeader(const Columns &columns) const
{
    return columns.HasAll({"Description", "Start date", "Start time", "End date", "End time",
                           "Duration", "Project"});
}

void TTogglReader::Prepare(const Columns &columns)
{
    m_client = columns.Find("Client");
    m_project = columns.Find("Project");
    m_task = columns.Find("Task");
    m_description = columns.Find("Description");
    m_billable = columns.Find("Billable");
    m_span.Find(columns, "Start date", "Start time", "End date", "End time");
    m_duration = columns.Find("Duration");
    m_tags = columns.Find("Tags");
    // The amount column's name ends in the currency, so it is found by its opening text instead of
    // by its full name.
    m_amount = columns.FindStarting("Amount (");
}

void TTogglReader::VoteDates(const Row &row, ImportValues::TDateOrderVote &vote) const
{
    m_span.Vote(row, vote);
}

void TTogglReader::Convert(const Row &row, TImportRecord &record) const
{
    record.client = row[m_client];
    record.project = row[m_project];
    record.category = row[m_task];
    record.notes = row[m_description];
    record.tags = tagList(row[m_tags]);
    record.billable = flag(row[m_billable], "billable flag");
    record.amount = number(row[m_amount], "amount");
    const QDateTime start = moment(row[m_span.startDate], row[m_span.startTime], "start");
    const QDateTime end = moment(row[m_span.endDate], row[m_span.endTime], "end");
    // The duration is passed as optional, so SetRecordTimes works from the start and end when the
    // field is empty.
    SetRecordTimes(record, start, end, optionalDuration(row[m_duration], "duration"));
}
