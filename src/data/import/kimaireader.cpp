/*
 * Maps a row of Kimai's CSV onto an import record. Prepare finds the column indexes once, from the
 * header that IsHeader accepted. VoteDates feeds each row's date to the order vote. Convert then
 * reads the row with the shared value helpers and hands its times to SetRecordTimes.
 */
#include "data/import/kimaireader.h"

#include "data/import/importtimes.h"

bool TKimaiReader::IsHeader(const Columns &columns) const
{
    return columns.HasAll({"Date", "From", "To", "Duration", "Customer", "Project", "Activity"});
}

void TKimaiReader::Prepare(const Columns &columns)
{
    m_date = columns.Find("Date");
    m_from = columns.Find("From");
    m_to = columns.Find("To");
    m_duration = columns.Find("Duration");
    m_rate = columns.Find("Rate");
    m_customer = columns.Find("Customer");
    m_project = columns.Find("Project");
    m_activity = columns.Find("Activity");
    m_description = columns.Find("Description");
    m_tags = columns.Find("Tags");
    m_hourlyRate = columns.Find("HourlyRate");
    m_fixedRate = columns.Find("FixedRate");
    m_billable = columns.Find("Billable");
}

void TKimaiReader::VoteDates(const Row &row, ImportValues::TDateOrderVote &vote) const
{
    vote.Add(row[m_date], row.Line());
}

void TKimaiReader::Convert(const Row &row, TImportRecord &record) const
{
    record.client = row[m_customer];
    record.project = row[m_project];
    record.category = row[m_activity];
    record.notes = row[m_description];
    record.tags = tagList(row[m_tags]);
    // Kimai's "Rate" is the record's money; a fixed rate is the whole of it.
    record.amount = number(row[m_rate], "rate");
    const auto fixed = number(row[m_fixedRate], "fixed rate");
    if (fixed && *fixed > 0)
        record.amount = fixed;
    record.rate = number(row[m_hourlyRate], "hourly rate");
    record.billable = flag(row[m_billable], "billable flag");
    // With no billable value from the column, a positive amount makes the record billable.
    if (!record.billable)
        record.billable = record.amount.value_or(0) > 0;
    const QDate day = date(row[m_date], "date");
    const QDateTime start = localMoment(day, timeOfDay(row[m_from], "start time"));
    const QString to = row[m_to];
    std::optional<QDateTime> end;
    if (!to.isEmpty()) {
        // The end is a time of day: before the start it is on the next day.
        const int endTime = timeOfDay(to, "end time");
        end = localMoment(day, endTime);
        // From 22:00 to 02:00 puts the end at 02:00 on the next day; equal times give a span of
        // zero.
        if (*end < start)
            end = localMoment(day.addDays(1), endTime);
    }
    std::optional<qint64> worked;
    if (!row[m_duration].isEmpty()) {
        // Duration is in seconds, "5400" being 1.5 hours; an empty duration leaves SetRecordTimes
        // to take it from the end.
        worked = ImportValues::Seconds(row[m_duration]);
        if (!worked)
            throw TImportRowError{QStringLiteral("the duration \"%1\" is not a number of seconds")
                                      .arg(row[m_duration])};
    }
    // No pause is passed, so whatever the time from start to end has beyond the duration becomes
    // the pause.
    SetRecordTimes(record, start, end, worked);
}
