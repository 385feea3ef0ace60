#pragma once

#include "data/import/csvimportreader.h"

// Kimai's CSV, its export and its import layout alike: Date, From, To,
// Duration (seconds), Rate (the record's money), User, Email, Customer,
// Project, Activity, Description, Exported, Tags, HourlyRate, FixedRate,
// InternalRate; usually separated by semicolons.
class TKimaiReader : public TCsvImportReader
{
public:
    QString Name() const override { return QStringLiteral("Kimai"); }

protected:
    bool IsHeader(const Columns &columns) const override;
    void Prepare(const Columns &columns) override;
    void VoteDates(const Row &row, ImportValues::TDateOrderVote &vote) const override;
    void Convert(const Row &row, TImportRecord &record) const override;

private:
    int m_date = -1, m_from = -1, m_to = -1, m_duration = -1, m_rate = -1, m_customer = -1;
    int m_project = -1, m_activity = -1, m_description = -1, m_tags = -1, m_hourlyRate = -1;
    int m_fixedRate = -1, m_billable = -1;
};
