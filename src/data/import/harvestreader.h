#pragma once

#include "data/import/csvimportreader.h"

// Harvest's detailed time CSV: Date, Client, Project, Project Code, Task,
// Notes, Hours (Hours Rounded may follow), Billable?, Invoiced?, Approved?,
// ..., Billable Rate, Billable Amount, ..., Currency. It gives the day and
// the hours, no start or end: the records of a day are laid one after the
// other from 09:00 in the order of the file.
class THarvestReader : public TCsvImportReader
{
public:
    QString Name() const override { return QStringLiteral("Harvest"); }

    // When the first record of a day starts.
    static constexpr int DayStartHour = 9;

protected:
    bool IsHeader(const Columns &columns) const override;
    void Prepare(const Columns &columns) override;
    void VoteDates(const Row &row, ImportValues::TDateOrderVote &vote) const override;
    void Convert(const Row &row, TImportRecord &record) const override;
    void Finish(TImportReading &reading) const override;

private:
    int m_date = -1, m_client = -1, m_project = -1, m_task = -1, m_notes = -1, m_hours = -1;
    int m_billable = -1, m_invoiced = -1, m_rate = -1, m_amount = -1;
};
