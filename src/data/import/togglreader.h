#pragma once

#include "data/import/csvimportreader.h"

// Toggl Track's detailed CSV: User, Email, Client, Project, Task,
// Description, Billable, Start date, Start time, End date, End time,
// Duration, Tags and (not always) Amount (<currency>).
class TTogglReader : public TCsvImportReader
{
public:
    QString Name() const override { return QStringLiteral("Toggl Track"); }

protected:
    bool IsHeader(const Columns &columns) const override;
    void Prepare(const Columns &columns) override;
    void VoteDates(const Row &row, ImportValues::TDateOrderVote &vote) const override;
    void Convert(const Row &row, TImportRecord &record) const override;

private:
    int m_client = -1, m_project = -1, m_task = -1, m_description = -1, m_billable = -1;
    SpanColumns m_span;
    int m_duration = -1;
    int m_tags = -1, m_amount = -1;
};
