#pragma once

#include "data/import/csvimportreader.h"

// Clockify's detailed CSV: Project, Client, Description, Task (or Activity),
// User, Group, Email, Tags, Billable, Start Date, Start Time, End Date, End
// Time, Duration (h), Duration (decimal), Billable Rate (<cur>), Billable
// Amount (<cur>). Dates and times follow the exporting user's settings.
class TClockifyReader : public TCsvImportReader
{
public:
    QString Name() const override { return QStringLiteral("Clockify"); }

protected:
    bool IsHeader(const Columns &columns) const override;
    void Prepare(const Columns &columns) override;
    void VoteDates(const Row &row, ImportValues::TDateOrderVote &vote) const override;
    void Convert(const Row &row, TImportRecord &record) const override;

private:
    int m_client = -1, m_project = -1, m_task = -1, m_description = -1, m_billable = -1;
    SpanColumns m_span;
    int m_duration = -1, m_decimalDuration = -1, m_tags = -1, m_rate = -1, m_amount = -1;
};
