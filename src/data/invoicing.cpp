#include "data/invoicing.h"

#include "core/apperror.h"
#include "core/datetimevalue.h"
#include "data/clientdataset.h"
#include "data/data.h"
#include "data/sqlfilterclass.h"
#include "data/sqlquery.h"

#include <QLocale>
#include <QSysInfo>
#include <QUuid>

namespace Invoicing {

namespace {

// Keys go into the statements as lists of literals, this many at once (the
// engine takes at most 1 500 values in one list).
constexpr qsizetype KeysAtOnce = 1000;

QString keyList(const QStringList &keys, qsizetype first)
{
    QStringList quoted;
    for (const QString &key : keys.mid(first, KeysAtOnce))
        quoted << TSQLFilter::Quoted(key);
    return quoted.join(QLatin1Char(','));
}

int count(TdmData &data, const QString &sql, const QVariantMap &params)
{
    TSQLQuery query(data);
    query.SetSQL(sql);
    query.ParamsByName(params);
    query.Open();
    return query.Next() ? query.query().value(0).toInt() : 0;
}

// One row of INVOICELOG, with this computer's and this user's names.
void writeLog(TdmData &data, const QString &action, const QString &invoice, const QDate &date,
              int records, double hours, double amount, const QString &reason,
              const QDateTime &now)
{
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    InsertRow(data, QStringLiteral("INVOICELOG"),
              {{QStringLiteral("IL_PK"), QUuid::createUuid().toString().toUpper()},
               {QStringLiteral("IL_WHEN"), now},
               {QStringLiteral("IL_ACTION"), action},
               {QStringLiteral("IL_INVOICE"), invoice},
               {QStringLiteral("IL_INVOICEDATE"),
                date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>())},
               {QStringLiteral("IL_RECORDS"), records},
               {QStringLiteral("IL_HOURS"), hours},
               {QStringLiteral("IL_AMOUNT"), amount},
               {QStringLiteral("IL_REASON"),
                reason.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(reason)},
               {QStringLiteral("IL_COMPUTER"), QSysInfo::machineHostName().left(100)},
               {QStringLiteral("IL_USER"), user.left(60)}});
}

} // namespace

Summary Summarize(const TClientDataset &rows)
{
    Summary summary;
    const int key = rows.FieldIndex(QStringLiteral("TS_PK"));
    const int billable = rows.FieldIndex(QStringLiteral("TS_BILLABLE"));
    const int invoice = rows.FieldIndex(QStringLiteral("TS_INVOICE"));
    const int duration = rows.FieldIndex(QStringLiteral("TS_DURATION"));
    const int amount = rows.FieldIndex(QStringLiteral("TS_AMOUNT"));
    if (!rows.Active() || key < 0 || billable < 0 || invoice < 0 || duration < 0 || amount < 0)
        return summary;
    for (int row = 0; row < rows.RecordCount(); ++row) {
        if (!rows.Value(row, invoice).toString().isEmpty()) {
            ++summary.invoiced;
        } else if (rows.Value(row, billable).toInt() != 1) {
            ++summary.notBillable;
        } else {
            summary.keys << rows.Value(row, key).toString();
            summary.hours += rows.Value(row, duration).toTime().msecsSinceStartOfDay() / 3600000.0;
            summary.amount += rows.Value(row, amount).toDouble();
        }
    }
    return summary;
}

MarkResult Mark(TdmData &data, const Summary &summary, const QString &invoice, const QDate &date,
                const QDateTime &now)
{
    MarkResult result;
    const QVariantMap params{{QStringLiteral("INVOICE"), invoice},
                             {QStringLiteral("INVOICEDATE"), date}};
    data.InTransaction([&] {
        // Another machine may have invoiced some of the records since they
        // were listed: the condition leaves those, and the engine makes a
        // machine that changes the same rows at the same moment wait.
        TSQLQuery sums(data);
        for (qsizetype first = 0; first < summary.keys.size(); first += KeysAtOnce) {
            const QString keys = keyList(summary.keys, first);
            result.marked += ExecuteStatement(
                data,
                QStringLiteral("UPDATE TIMESHEET\r\nSET TS_INVOICE = :INVOICE, TS_INVOICEDATE = :INVOICEDATE\r\n"
                               "WHERE TS_PK IN (%1)\r\nAND TS_INVOICE IS NULL AND TS_BILLABLE = 1\r\n")
                    .arg(keys),
                params);
            sums.SetSQL(QStringLiteral("SELECT SUM(DATEDIFF(MILLISECOND FROM TIME '00:00' TO TS_DURATION)) AS MS,\r\n"
                                       "SUM(TS_AMOUNT) AS AMOUNT FROM TIMESHEET\r\n"
                                       "WHERE TS_PK IN (%1) AND TS_INVOICE = :INVOICE\r\n"
                                       "AND TS_INVOICEDATE = :INVOICEDATE\r\n")
                            .arg(keys));
            sums.ParamsByName(params);
            sums.Open();
            if (sums.Next()) {
                result.hours += sums.FieldByName(QStringLiteral("MS")).toDouble() / 3600000.0;
                result.amount += sums.FieldByName(QStringLiteral("AMOUNT")).toDouble();
            }
        }
        result.taken = int(summary.keys.size()) - result.marked;
        if (result.marked == 0)
            return;
        writeLog(data, QStringLiteral("Mark"), invoice, date, result.marked, result.hours,
                 result.amount, QString(), now);
    });
    return result;
}

void LogImported(TdmData &data, const QString &invoice, const InvoiceTotals &totals, const QDateTime &now)
{
    writeLog(data, QStringLiteral("Import"), invoice, QDate(), totals.records, totals.hours, totals.amount,
             QStringLiteral("Invoiced in the imported file"), now);
}

InvoiceTotals TotalsOf(TdmData &data, const QString &invoice)
{
    TSQLQuery query(data);
    query.SetSQL(QStringLiteral("SELECT COUNT(*) AS RECORDS,\r\n"
                                "SUM(DATEDIFF(MILLISECOND FROM TIME '00:00' TO TS_DURATION)) AS MS,\r\n"
                                "SUM(TS_AMOUNT) AS AMOUNT FROM TIMESHEET\r\n"
                                "WHERE TS_INVOICE = :INVOICE\r\n"));
    query.ParamByName(QStringLiteral("INVOICE"), invoice);
    query.Open();
    InvoiceTotals totals;
    if (query.Next()) {
        totals.records = query.FieldByName(QStringLiteral("RECORDS")).toInt();
        totals.hours = query.FieldByName(QStringLiteral("MS")).toDouble() / 3600000.0;
        totals.amount = query.FieldByName(QStringLiteral("AMOUNT")).toDouble();
    }
    return totals;
}

InvoiceTotals Unmark(TdmData &data, const QString &invoice, const QString &reason,
                     const QDateTime &now)
{
    InvoiceTotals totals;
    data.InTransaction([&] {
        totals = TotalsOf(data, invoice);
        if (totals.records == 0)
            return;
        ExecuteStatement(data,
                         QStringLiteral("UPDATE TIMESHEET\r\nSET TS_INVOICE = NULL, TS_INVOICEDATE = NULL\r\n"
                                        "WHERE TS_INVOICE = :INVOICE\r\n"),
                         {{QStringLiteral("INVOICE"), invoice}});
        writeLog(data, QStringLiteral("Unmark"), invoice, QDate(), totals.records, totals.hours,
                 totals.amount, reason, now);
    });
    return totals;
}

QString HistorySQL()
{
    return QStringLiteral("SELECT * FROM INVOICELOG\r\nORDER BY IL_WHEN DESC\r\n");
}

std::optional<InvoiceMark> InvoiceOf(TdmData &data, const QString &key)
{
    TSQLQuery query(data);
    query.SetSQL(QStringLiteral("SELECT TS_INVOICE, TS_INVOICEDATE FROM TIMESHEET\r\n"
                                "WHERE TS_PK = :TS_PK AND TS_INVOICE IS NOT NULL\r\n"));
    query.ParamByName(QStringLiteral("TS_PK"), key);
    query.Open();
    if (!query.Next())
        return std::nullopt;
    return InvoiceMark{query.FieldByName(QStringLiteral("TS_INVOICE")).toString(),
                       query.FieldByName(QStringLiteral("TS_INVOICEDATE")).toDate()};
}

QString LockedText(const InvoiceMark &mark)
{
    return QStringLiteral("This record was invoiced on %1 with invoice %2 and cannot be changed.")
        .arg(QLocale::c().toString(mark.date, QStringLiteral("d MMM yyyy")), mark.invoice);
}

int InvoicedRecordsOfClient(TdmData &data, const QString &clientKey)
{
    return count(data,
                 QStringLiteral("SELECT COUNT(*) FROM TIMESHEET\r\n"
                                "WHERE TS_CL = :KEY AND TS_INVOICE IS NOT NULL\r\n"),
                 {{QStringLiteral("KEY"), clientKey}});
}

int InvoicedRecordsOfProject(TdmData &data, const QString &projectKey, bool subProjects)
{
    const QString subProjectRecords =
        subProjects ? QStringLiteral("OR TS_PR IN (SELECT PR_PK FROM PROJECT WHERE PR_PR = :KEY)")
                    : QString();
    return count(data,
                 QStringLiteral("SELECT COUNT(*) FROM TIMESHEET\r\n"
                                "WHERE TS_INVOICE IS NOT NULL AND (TS_PR = :KEY %1)\r\n")
                     .arg(subProjectRecords),
                 {{QStringLiteral("KEY"), projectKey}});
}

} // namespace Invoicing
