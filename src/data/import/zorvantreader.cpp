/*
 * Reads the CSV export of the Timesheets list into import records and keeps the rows' own keys.
 * IsHeader accepts a row that has both start columns and either TS_PK or PR_NAME, and Prepare
 * records every column's index. Convert normalises each key into an upper-case braced UUID and
 * takes one guarding apostrophe off the text fields. It then passes the start, an optional end,
 * and the duration and pause to SetRecordTimes. IsFooter relies on m_columns, which only Prepare
 * sets, so Prepare must run before any row is checked as a footer.
 */
#include "data/import/zorvantreader.h"

#include "data/import/importtimes.h"
#include "data/import/importvalues.h"

#include <QUuid>

#include <algorithm>

namespace {

// The day a date that is not set shows.
const QDate UnsetDate(1899, 12, 30);

// The export puts an apostrophe before a text that a spreadsheet would take
// for a formula (and, in its data flavour, before a text that starts with an
// apostrophe); one such apostrophe is taken off again.
QString unguarded(const QString &text)
{
    // The apostrophe is dropped only when a second character follows and it is one of these.
    // "'=SUM(A1)" becomes "=SUM(A1)" and "''x" becomes "'x", but "'" and "'abc" stay as they are.
    static const QString guarded = QStringLiteral("=+-@\t\r'");
    if (text.size() > 1 && text.front() == u'\'' && guarded.contains(text[1]))
        return text.mid(1);
    return text;
}

} // namespace

bool TZorvantReader::IsHeader(const Columns &columns) const
{
    return columns.HasAll({"TS_STARTDATE", "TS_STARTTIME"}) && columns.FindAny({"TS_PK", "PR_NAME"}) >= 0;
}

void TZorvantReader::Prepare(const Columns &columns)
{
    m_span.Find(columns, "TS_STARTDATE", "TS_STARTTIME", "TS_ENDDATE", "TS_ENDTIME");
    m_recordKey = columns.Find("TS_PK");
    m_clientKey = columns.Find("TS_CL");
    m_projectKey = columns.Find("TS_PR");
    m_categoryKey = columns.Find("TS_CA");
    m_parentKey = columns.Find("PR_PR");
    m_client = columns.Find("CL_NAME");
    m_project = columns.Find("PR_NAME");
    m_category = columns.Find("CA_NAME");
    m_duration = columns.Find("TS_DURATION");
    m_pause = columns.Find("TS_PAUSE");
    m_rate = columns.Find("TS_RATE");
    m_billable = columns.Find("TS_BILLABLE");
    m_amount = columns.Find("TS_AMOUNT");
    m_notes = columns.Find("TS_NOTES");
    m_clientRate = columns.Find("CL_DEFAULTRATE");
    m_projectRate = columns.Find("PR_RATE");
    m_invoice = columns.Find("TS_INVOICE");
    m_invoiceDate = columns.Find("TS_INVOICEDATE");
    // This is one past the larger start column index: a start date at 2 and a start time at 3 give
    // 4.
    m_columns = std::max(m_span.startDate, m_span.startTime) + 1;
}

// A row with a single field counts as a footer only when a start column lies past the first
// position. Such a row cannot hold that start column, so it cannot be a full record.
bool TZorvantReader::IsFooter(const Row &row) const
{
    // The list export ends on the record count and the export's date, one
    // field each.
    return row.Size() == 1 && m_columns > 1;
}

void TZorvantReader::VoteDates(const Row &row, ImportValues::TDateOrderVote &vote) const
{
    m_span.Vote(row, vote);
}

// An empty field gives an empty key. Any other text must be read as a UUID by QUuid and be exactly
// 38 characters long, the braced form, so the bare 36-character form throws. The result is always
// braced and upper-case, so the same key written in lower case matches.
QString TZorvantReader::key(const Row &row, int column, const char *what) const
{
    const QString text = row[column];
    if (text.isEmpty())
        return {};
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() || text.size() != 38)
        throw TImportRowError{QStringLiteral("the %1 \"%2\" is not a key").arg(QLatin1String(what), text)};
    return uuid.toString(QUuid::WithBraces).toUpper();
}

// A text that holds any letter goes straight to timeOfDay. Otherwise Duration is tried first, and
// timeOfDay is used only when Duration yields nothing.
std::optional<qint64> TZorvantReader::timeValue(const QString &text, const char *what) const
{
    if (text.isEmpty())
        return std::nullopt;
    // Older versions wrote the machine's time of day ("12:15 AM" for a
    // quarter of an hour).
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }))
        return timeOfDay(text, what);
    if (const auto duration = ImportValues::Duration(text))
        return duration;
    return timeOfDay(text, what);
}

void TZorvantReader::Convert(const Row &row, TImportRecord &record) const
{
    record.key = key(row, m_recordKey, "record key");
    record.clientKey = key(row, m_clientKey, "client key");
    record.projectKey = key(row, m_projectKey, "project key");
    record.categoryKey = key(row, m_categoryKey, "category key");
    record.parentProjectKey = key(row, m_parentKey, "parent project key");
    record.client = unguarded(row[m_client]);
    record.project = unguarded(row[m_project]);
    record.category = unguarded(row[m_category]);
    record.notes = unguarded(row[m_notes]);
    record.invoice = row[m_invoice];
    // The invoice date is read only together with an invoice number; a date without a number is
    // ignored and never parsed.
    const QString invoiceDate = row[m_invoiceDate];
    if (!record.invoice.isEmpty() && !invoiceDate.isEmpty())
        record.invoiceDate = date(invoiceDate, "invoice date");
    record.rate = number(row[m_rate], "rate");
    record.billable = flag(row[m_billable], "billable flag");
    record.amount = number(row[m_amount], "amount");
    record.clientRate = number(row[m_clientRate], "client's default rate");
    record.projectRate = number(row[m_projectRate], "project's rate");
    const QDateTime start = moment(row[m_span.startDate], row[m_span.startTime], "start");
    std::optional<QDateTime> end;
    const QString endDate = row[m_span.endDate];
    const QString endTime = row[m_span.endTime];
    // The end date is still parsed, and may throw, before it is compared with UnsetDate. An empty
    // field or the 1899 date leaves end unset, so SetRecordTimes gets no end.
    if (!endDate.isEmpty() && !endTime.isEmpty() && date(endDate, "end date") != UnsetDate)
        end = moment(endDate, endTime, "end");
    // Pause is passed through timeValue as well, so it accepts the same two forms as the duration.
    SetRecordTimes(record, start, end, timeValue(row[m_duration], "duration"),
                   timeValue(row[m_pause], "pause"));
}
