/*
 * Marks TIMESHEET records as invoiced, takes the mark off again, and writes each change to
 * INVOICELOG. Summarize reads one query that yields the selection statement of the records' keys
 * and splits the records into invoiced, not billable and markable. Mark takes that Summary and
 * updates only the selected records that still match Markable. It measures the hours and amount it
 * added as the difference between totalsWhere before and after the update. Unmark clears by
 * invoice number. Mark and Unmark each run their update, their totals and their log row inside one
 * data.InTransaction call.
 */
#include "data/invoicing.h"

#include "core/apperror.h"
#include "core/datetimevalue.h"
#include "data/data.h"
#include "data/sqlfilterclass.h"
#include "data/sqlquery.h"

#include <QLocale>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>

namespace Invoicing {

namespace {

// The records of a summary's selection that a mark takes.
const QString Markable = QStringLiteral("TS_INVOICE IS NULL AND TS_BILLABLE = 1");

// The number, hours and amount of the records a condition finds.
InvoiceTotals totalsWhere(TdmData &data, const QString &condition, const QVariantMap &params)
{
    // The condition is spliced into the statement text and its parameters are bound by name.
    // TS_DURATION holds a time of day, and DATEDIFF turns it into milliseconds since midnight:
    // 01:30 gives 5400000 ms, which is 1.5 hours after dividing by 3600000.
    TSQLQuery query(data);
    query.SetSQL(QStringLiteral("SELECT COUNT(*) AS RECORDS,\r\n"
                                "SUM(DATEDIFF(MILLISECOND FROM TIME '00:00' TO TS_DURATION)) AS MS,\r\n"
                                "SUM(TS_AMOUNT) AS AMOUNT FROM TIMESHEET\r\n"
                                "WHERE %1\r\n")
                     .arg(condition));
    query.ParamsByName(params);
    query.Open();
    InvoiceTotals totals;
    // COUNT always returns one row; when no record matches, the SQL SUMs are null.
    if (query.Next()) {
        totals.records = query.FieldByName(QStringLiteral("RECORDS")).toInt();
        totals.hours = query.FieldByName(QStringLiteral("MS")).toDouble() / 3600000.0;
        totals.amount = query.FieldByName(QStringLiteral("AMOUNT")).toDouble();
    }
    return totals;
}

// Returns the first column of the first row, or 0 when the statement returns no row.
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
    // The user name comes from USER, or from USERNAME when USER is not set, and is empty when
    // neither is set.
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    // An invalid date and an empty reason are written as typed nulls. The host name is cut to 100
    // characters and the user name to 60.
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

// A null search gives an empty Summary whose empty selection makes Mark do nothing.
Summary Summarize(TdmData &data, const TSQLFilter *search)
{
    Summary summary;
    if (!search)
        return summary;
    // Only TIMESHEET.TS_PK is selected here, so Mark can use this text as the list of an IN
    // clause.
    summary.selection = search->GetSelectSQL(QStringLiteral("TIMESHEET.TS_PK"));
    TSQLQuery query(data);
    // Each found record falls into one of three sums: invoiced, not invoiced but with TS_BILLABLE
    // not 1 (null counts here), or markable. For example, 10 found with 3 invoiced and 2 not
    // billable leave 5 in RECORDS, with their hours and amount.
    query.SetSQL(search->GetSelectSQL(
        QStringLiteral("\r\n"
                       "SUM(IIF(TS_INVOICE IS NOT NULL, 1, 0)) AS INVOICED,\r\n"
                       "SUM(IIF(TS_INVOICE IS NULL AND TS_BILLABLE IS DISTINCT FROM 1, 1, 0)) AS NOTBILLABLE,\r\n"
                       "SUM(IIF(%1, 1, 0)) AS RECORDS,\r\n"
                       "SUM(IIF(%1, DATEDIFF(MILLISECOND FROM TIME '00:00' TO TS_DURATION), 0)) AS MS,\r\n"
                       "SUM(IIF(%1, TS_AMOUNT, 0)) AS AMOUNT\r\n")
            .arg(Markable)));
    query.Open();
    if (query.Next()) {
        summary.invoiced = query.FieldByName(QStringLiteral("INVOICED")).toInt();
        summary.notBillable = query.FieldByName(QStringLiteral("NOTBILLABLE")).toInt();
        summary.records = query.FieldByName(QStringLiteral("RECORDS")).toInt();
        summary.hours = query.FieldByName(QStringLiteral("MS")).toDouble() / 3600000.0;
        summary.amount = query.FieldByName(QStringLiteral("AMOUNT")).toDouble();
    }
    return summary;
}

MarkResult Mark(TdmData &data, const Summary &summary, const QString &invoice, const QDate &date,
                const QDateTime &now)
{
    MarkResult result;
    // An empty selection returns zeros without starting a transaction or writing a log row.
    if (summary.selection.isEmpty())
        return result;
    const QVariantMap params{{QStringLiteral("INVOICE"), invoice},
                             {QStringLiteral("INVOICEDATE"), date}};
    // This condition finds this mark's records together with any earlier mark that used the same
    // number and date, so only the difference belongs to this mark.
    const QString ofThisMark = QStringLiteral("TS_INVOICE = :INVOICE AND TS_INVOICEDATE = :INVOICEDATE");
    data.InTransaction([&] {
        // What an earlier mark with the same invoice and date holds is
        // taken off the totals afterwards.
        const InvoiceTotals before = totalsWhere(data, ofThisMark, params);
        // Another machine may have invoiced some of the records since the
        // summary was made: the condition leaves those, and the engine makes
        // a machine that changes the same rows at the same moment wait.
        result.marked = ExecuteStatement(
            data,
            QStringLiteral("UPDATE TIMESHEET\r\nSET TS_INVOICE = :INVOICE, TS_INVOICEDATE = :INVOICEDATE\r\n"
                           "WHERE %1\r\nAND TS_PK IN (%2)\r\n")
                .arg(Markable, summary.selection),
            params);
        // The summary counted 8 and the update marked 6, so 2 were taken elsewhere. max keeps the
        // result at 0 when more were marked than the summary counted.
        result.taken = std::max(0, summary.records - result.marked);
        // When nothing was marked, no log row is written and hours and amount stay 0.
        if (result.marked == 0)
            return;
        const InvoiceTotals after = totalsWhere(data, ofThisMark, params);
        // An earlier mark with the same invoice and date held 2 hours; if 5 hours follow the
        // update, this mark added 3.
        result.hours = after.hours - before.hours;
        result.amount = after.amount - before.amount;
        writeLog(data, QStringLiteral("Mark"), invoice, date, result.marked, result.hours,
                 result.amount, QString(), now);
    });
    return result;
}

void LogImported(TdmData &data, const QString &invoice, const InvoiceTotals &totals, const QDateTime &now)
{
    // An import has no invoice date of its own, so the log row gets a null date and a fixed
    // reason.
    writeLog(data, QStringLiteral("Import"), invoice, QDate(), totals.records, totals.hours, totals.amount,
             QStringLiteral("Invoiced in the imported file"), now);
}

InvoiceTotals TotalsOf(TdmData &data, const QString &invoice)
{
    return totalsWhere(data, QStringLiteral("TS_INVOICE = :INVOICE"),
                       {{QStringLiteral("INVOICE"), invoice}});
}

InvoiceTotals Unmark(TdmData &data, const QString &invoice, const QString &reason,
                     const QDateTime &now)
{
    InvoiceTotals totals;
    data.InTransaction([&] {
        // Totals are read before the update clears them, so the returned totals describe exactly
        // what was unlocked.
        totals = TotalsOf(data, invoice);
        if (totals.records == 0)
            return;
        // Records are cleared by number alone, so every date marked with this number is unlocked
        // at once.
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

// The IS NOT NULL condition means an uninvoiced record and an unknown key both give nullopt.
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
    // The C locale keeps the month abbreviation English whatever the system's language, for
    // example "12 Dec 2026".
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
    // Only direct sub-projects (PR_PR equal to the key) are included; projects below them are not.
    // The parentheses keep this OR inside the test for TS_INVOICE IS NOT NULL.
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
