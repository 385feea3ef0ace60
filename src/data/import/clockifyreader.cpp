/*
 * Reads Clockify's detailed CSV export. IsHeader accepts a header with all six required columns
 * and either duration column, and Prepare looks up the column positions once. Before any Convert
 * call, VoteDates hands the start and end dates to the vote that decides the day and month order.
 * Convert then reads each row through the base class's value readers, and any of them throws
 * TImportRowError when a field cannot be read.
 */
#include "data/import/clockifyreader.h"

#include "data/import/importtimes.h"

namespace {
// Half of this (18 000 ms) is the most a decimal duration can be off by rounding.
constexpr qint64 DecimalHourMs = 36 * 1000; // a hundredth of an hour
}

bool TClockifyReader::IsHeader(const Columns &columns) const
{
    // Apart from the six required names, one of the two duration columns must be present.
    return columns.HasAll({"Project", "Description", "Start Date", "Start Time", "End Date", "End Time"})
           && columns.FindAny({"Duration (h)", "Duration (decimal)"}) >= 0;
}

void TClockifyReader::Prepare(const Columns &columns)
{
    m_client = columns.Find("Client");
    m_project = columns.Find("Project");
    // "Task" is tried before "Activity".
    m_task = columns.FindAny({"Task", "Activity"});
    m_description = columns.Find("Description");
    m_billable = columns.Find("Billable");
    m_span.Find(columns, "Start Date", "Start Time", "End Date", "End Time");
    m_duration = columns.Find("Duration (h)");
    m_decimalDuration = columns.Find("Duration (decimal)");
    m_tags = columns.Find("Tags");
    // Matched by prefix because the currency in parentheses varies, as in "Billable Rate (USD)".
    m_rate = columns.FindStarting("Billable Rate (");
    m_amount = columns.FindStarting("Billable Amount (");
}

void TClockifyReader::VoteDates(const Row &row, ImportValues::TDateOrderVote &vote) const
{
    m_span.Vote(row, vote);
}

void TClockifyReader::Convert(const Row &row, TImportRecord &record) const
{
    record.client = row[m_client];
    record.project = row[m_project];
    record.category = row[m_task];
    record.notes = row[m_description];
    record.tags = tagList(row[m_tags]);
    // Empty billable, rate or amount fields read as nothing, not as errors.
    record.billable = flag(row[m_billable], "billable flag");
    record.rate = number(row[m_rate], "billable rate");
    record.amount = number(row[m_amount], "billable amount");
    const QDateTime start = moment(row[m_span.startDate], row[m_span.startTime], "start");
    const QDateTime end = moment(row[m_span.endDate], row[m_span.endTime], "end");
    // The clock form is exact to the second; the decimal one only to the
    // hundredth of an hour (36 seconds), so within that it is taken to be
    // the time from start to end.
    auto worked = optionalDuration(row[m_duration], "duration");
    if (!worked) {
        worked = optionalDuration(row[m_decimalDuration], "duration");
        // Example: 1.50 h is 5 400 000 ms. A start-to-end span of 5 390 000 ms differs by 10 000
        // ms, which is within 18 000, so the duration is dropped. A gap larger than rounding can
        // explain, such as a pause, keeps it.
        if (worked && std::abs(*worked - start.msecsTo(end)) <= DecimalHourMs / 2)
            worked.reset();
    }
    // worked stays empty when both duration fields are empty or the decimal one matches the span.
    SetRecordTimes(record, start, end, worked);
}
