#pragma once

#include "data/import/csvimportreader.h"

// Our own CSV export of the Timesheets list, whose columns are the list's
// fields (TS_PK, TS_STARTDATE, ..., PR_NAME, CL_NAME, CA_NAME): a title line
// above them, dates, times and numbers as the exporting machine shows them,
// durations as hours, minutes and seconds (or, from older versions, as a time
// of day), unset dates empty (or, from older versions, as 30 Dec 1899), two
// footer lines; the same columns with one
// header row, ISO 8601 dates and times, a decimal point and unset values
// empty are read too. Columns the user hid are missing; the record's keys,
// when present, are kept.
class TZorvantReader : public TCsvImportReader
{
public:
    QString Name() const override { return QStringLiteral("Zorvant Time Tracker"); }

protected:
    bool IsHeader(const Columns &columns) const override;
    void Prepare(const Columns &columns) override;
    void VoteDates(const Row &row, ImportValues::TDateOrderVote &vote) const override;
    void Convert(const Row &row, TImportRecord &record) const override;
    bool IsFooter(const Row &row) const override;

private:
    QString key(const Row &row, int column, const char *what) const;
    // A TIME column: a duration written as hours, minutes and seconds, or as
    // a time of day ("1:45 AM" in an American list export of older versions).
    std::optional<qint64> timeValue(const QString &text, const char *what) const;

    int m_columns = 0;
    SpanColumns m_span;
    int m_recordKey = -1, m_clientKey = -1, m_projectKey = -1, m_categoryKey = -1, m_parentKey = -1;
    int m_client = -1, m_project = -1, m_category = -1, m_duration = -1, m_pause = -1;
    int m_rate = -1, m_billable = -1, m_amount = -1, m_notes = -1, m_clientRate = -1, m_projectRate = -1;
    int m_invoice = -1, m_invoiceDate = -1;
};
