#pragma once

#include <QDate>
#include <QString>

// A timer run still in progress as the running totals and the Summary page
// count it: the time worked so far (open pauses and interruptions left out)
// on the day the run started, and what it is booked on.
struct TWorkInProgress
{
    QDate day;
    qint64 msecs = 0;
    bool billable = false;
    QString clientKey;
    QString clientName;
    QString projectKey;
    QString projectName;
    QString categoryKey;
    QString categoryName;
};
