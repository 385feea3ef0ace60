#pragma once

#include "core/summarydata.h"

#include <QDate>
#include <QList>

class TdmData;

// The grouping queries behind the Summary page and the running totals: the
// database adds the records of a period up, so no record is read into
// memory. A record counts on the day it starts; durations add up in whole
// milliseconds, as stored.
namespace SummaryQueries {

// The period's records added up, facet by facet (see TSummaryGroup): by
// billable flag, by bar and client, by project and by category, with the
// names of each.
QList<TSummaryGroup> Groups(TdmData &data, const QDate &from, const QDate &to);

// The worked time of the records that start in the period, all together.
qint64 WorkedMsecs(TdmData &data, const QDate &from, const QDate &to);

} // namespace SummaryQueries
