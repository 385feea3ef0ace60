#include "data/summaryqueries.h"

#include "data/sqlquery.h"

namespace SummaryQueries {

namespace {

// A record's worked time in milliseconds; a record without a duration
// counts nothing.
const QString Worked = QStringLiteral(
    "COALESCE(DATEDIFF(MILLISECOND FROM TIME '00:00:00' TO TS_DURATION), 0)");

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
    TSQLQuery query(data);
    openFor(query,
            QStringLiteral("SELECT TS_STARTDATE, TS_CL, TS_PR, TS_CA, TS_BILLABLE, "
                           "MAX(CL_NAME) AS CL_NAME, MAX(PR_NAME) AS PR_NAME, MAX(CA_NAME) AS CA_NAME, "
                           "COUNT(*) AS RECORDS, SUM(%1) AS WORKED, SUM(COALESCE(TS_AMOUNT, 0)) AS AMOUNT "
                           "FROM TIMESHEET LEFT JOIN CLIENT ON CL_PK = TS_CL "
                           "LEFT JOIN PROJECT ON PR_PK = TS_PR "
                           "LEFT JOIN CATEGORIES ON CA_PK = TS_CA")
                .arg(Worked),
            from, to, QStringLiteral(" GROUP BY TS_STARTDATE, TS_CL, TS_PR, TS_CA, TS_BILLABLE"));
    QList<TSummaryGroup> groups;
    while (query.Next()) {
        TSummaryGroup g;
        g.day = query.FieldByName(QStringLiteral("TS_STARTDATE")).toDate();
        g.clientKey = query.FieldByName(QStringLiteral("TS_CL")).toString();
        g.clientName = query.FieldByName(QStringLiteral("CL_NAME")).toString();
        g.projectKey = query.FieldByName(QStringLiteral("TS_PR")).toString();
        g.projectName = query.FieldByName(QStringLiteral("PR_NAME")).toString();
        g.categoryKey = query.FieldByName(QStringLiteral("TS_CA")).toString();
        g.categoryName = query.FieldByName(QStringLiteral("CA_NAME")).toString();
        g.billable = query.FieldByName(QStringLiteral("TS_BILLABLE")).toInt() == 1;
        g.records = query.FieldByName(QStringLiteral("RECORDS")).toInt();
        g.msecs = query.FieldByName(QStringLiteral("WORKED")).toLongLong();
        g.amount = query.FieldByName(QStringLiteral("AMOUNT")).toDouble();
        groups.append(g);
    }
    return groups;
}

qint64 WorkedMsecs(TdmData &data, const QDate &from, const QDate &to)
{
    TSQLQuery query(data);
    openFor(query, QStringLiteral("SELECT SUM(%1) AS WORKED FROM TIMESHEET").arg(Worked), from, to);
    return query.Next() ? query.FieldByName(QStringLiteral("WORKED")).toLongLong() : 0;
}

} // namespace SummaryQueries
