/*
 * Totals the period's TIMESHEET records in the database with grouped SQL and reads the few
 * resulting rows into TSummaryGroup values. openFor adds the same start-date condition and binds
 * the period to each statement; the grouping text follows it. Groups runs two statements through
 * one TSQLQuery, SetSQL between them making it prepare again, and fills in names from hashes that
 * NamesByKey builds beforehand, keyed by ComparableKey like the group keys, so stored keys find
 * their names however they are padded. WorkedMsecs runs a single ungrouped sum.
 */
#include "data/summaryqueries.h"

#include "data/comparablekey.h"
#include "data/sqlquery.h"

#include <algorithm>

namespace SummaryQueries {

namespace {

// A record's worked time in milliseconds; a record without a duration
// counts nothing.
const QString Worked = QStringLiteral(
    "COALESCE(DATEDIFF(MILLISECOND FROM TIME '00:00:00' TO TS_DURATION), 0)");

// The grouping is appended after the WHERE condition, so it must begin with a blank; BETWEEN
// includes both bound dates, so records starting on the first or the last day of the period count.
void openFor(TSQLQuery &query, const QString &sql, const QDate &from, const QDate &to,
             const QString &grouping = QString())
{
    query.SetSQL(sql + QStringLiteral(" WHERE TS_STARTDATE BETWEEN :FROMDATE AND :TODATE") + grouping);
    query.ParamByName(QStringLiteral("FROMDATE"), from);
    query.ParamByName(QStringLiteral("TODATE"), to);
    query.Open();
}

} // namespace

QList<TSummaryGroup> Groups(TdmData &data, const QDate &from, const QDate &to)
{
    // Two passes over the period's records, without joins: the figures and
    // the clients by bar and billable flag, then the projects and the
    // categories. However many records a period holds, the groups are a
    // few thousand at most; the names come from their own tables.
    const QHash<QString, QString> clients = NamesByKey(data, QStringLiteral("SELECT CL_PK, CL_NAME FROM CLIENT"));
    const QHash<QString, QString> projects =
        NamesByKey(data, QStringLiteral("SELECT PR_PK, PR_NAME FROM PROJECT"));
    const QHash<QString, QString> categories =
        NamesByKey(data, QStringLiteral("SELECT CA_PK, CA_NAME FROM CATEGORIES"));
    QList<TSummaryGroup> groups;

    // Monthly bars by month; shorter bars (days, weeks) by day.
    const bool months = SummaryPeriod::StepFor({from, to}) == SummaryPeriod::Months;
    // The GROUP BY repeats the selected expressions, not the aliases BAR_YEAR and BAR_MONTH, so
    // the two texts must be changed together.
    const QString bar = months ? QStringLiteral("EXTRACT(YEAR FROM TS_STARTDATE), EXTRACT(MONTH FROM TS_STARTDATE)")
                               : QStringLiteral("TS_STARTDATE");
    TSQLQuery query(data);
    // COALESCE counts a record without an amount as 0, so one empty amount does not empty the
    // group's sum; UNINVOICED adds only the amounts of records without an invoice.
    openFor(query,
            QStringLiteral("SELECT %1, TS_CL, TS_BILLABLE, COUNT(*) AS RECORDS, SUM(%2) AS WORKED, "
                           "SUM(COALESCE(TS_AMOUNT, 0)) AS AMOUNT, "
                           "SUM(IIF(TS_INVOICE IS NULL, COALESCE(TS_AMOUNT, 0), 0)) AS UNINVOICED FROM TIMESHEET")
                .arg(months ? QStringLiteral("EXTRACT(YEAR FROM TS_STARTDATE) AS BAR_YEAR, "
                                             "EXTRACT(MONTH FROM TS_STARTDATE) AS BAR_MONTH")
                            : QStringLiteral("TS_STARTDATE"),
                     Worked),
            from, to, QStringLiteral(" GROUP BY %1, TS_CL, TS_BILLABLE").arg(bar));
    while (query.Next()) {
        TSummaryGroup g;
        // Groups of this pass carry only the totals and client facets; their project and category
        // fields keep their defaults.
        g.facets = TSummaryGroup::Totals | TSummaryGroup::Clients;
        // A month's group falls on its first day in the period.
        g.day = months ? std::max(from, QDate(query.FieldByName(QStringLiteral("BAR_YEAR")).toInt(),
                                              query.FieldByName(QStringLiteral("BAR_MONTH")).toInt(), 1))
                       : query.FieldByName(QStringLiteral("TS_STARTDATE")).toDate();
        g.clientKey = ComparableKey(query.FieldByName(QStringLiteral("TS_CL")).toString());
        g.clientName = clients.value(g.clientKey);
        // Any value other than 1, an empty one included (toInt gives 0), counts as not billable.
        g.billable = query.FieldByName(QStringLiteral("TS_BILLABLE")).toInt() == 1;
        g.records = query.FieldByName(QStringLiteral("RECORDS")).toInt();
        // Worked already turns an empty duration into 0, so the sum of a group is never empty
        // here.
        g.msecs = query.FieldByName(QStringLiteral("WORKED")).toLongLong();
        g.amount = query.FieldByName(QStringLiteral("AMOUNT")).toDouble();
        g.uninvoicedAmount = query.FieldByName(QStringLiteral("UNINVOICED")).toDouble();
        groups.append(g);
    }

    // This pass has no bar or billable flag, so its groups span the whole period; the client is
    // grouped too, so each project's time stays tied to its client.
    openFor(query, QStringLiteral("SELECT TS_PR, TS_CA, TS_CL, SUM(%1) AS WORKED FROM TIMESHEET").arg(Worked), from,
            to, QStringLiteral(" GROUP BY TS_PR, TS_CA, TS_CL"));
    while (query.Next()) {
        TSummaryGroup g;
        // No record count or amounts are read here; those fields keep their defaults.
        g.facets = TSummaryGroup::Projects | TSummaryGroup::Categories;
        g.projectKey = ComparableKey(query.FieldByName(QStringLiteral("TS_PR")).toString());
        g.projectName = projects.value(g.projectKey);
        g.categoryKey = ComparableKey(query.FieldByName(QStringLiteral("TS_CA")).toString());
        g.categoryName = categories.value(g.categoryKey);
        g.clientKey = ComparableKey(query.FieldByName(QStringLiteral("TS_CL")).toString());
        g.clientName = clients.value(g.clientKey);
        g.msecs = query.FieldByName(QStringLiteral("WORKED")).toLongLong();
        groups.append(g);
    }
    return groups;
}

qint64 WorkedMsecs(TdmData &data, const QDate &from, const QDate &to)
{
    TSQLQuery query(data);
    openFor(query, QStringLiteral("SELECT SUM(%1) AS WORKED FROM TIMESHEET").arg(Worked), from, to);
    // SUM over no records still gives one row, holding NULL, and toLongLong of a null value is 0,
    // the same as when no row comes back.
    return query.Next() ? query.FieldByName(QStringLiteral("WORKED")).toLongLong() : 0;
}

} // namespace SummaryQueries
