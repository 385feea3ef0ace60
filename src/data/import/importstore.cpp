/*
 * Writes an import plan into the database inside one transaction: the new clients, projects and
 * categories first, then the time records through one prepared insert, then one invoice-log entry
 * for each invoice number the records carry. The progress callback is asked before every
 * ProgressStep-th record and once more at the end. A false answer throws Cancelled, which leaves
 * the transaction and becomes a false result in StoreImportPlan. The statements shown here only
 * insert rows.
 */
#include "data/import/importstore.h"

#include "core/datetimevalue.h"
#include "core/runrecord.h"
#include "data/data.h"
#include "data/import/importplan.h"
#include "data/invoicing.h"
#include "data/sqlquery.h"

#include <map>

namespace {

// The progress is asked before records 0, 500, 1000 and so on. A plan of 1200 records calls it
// with done 0, 500 and 1000, then once with 1200 of 1200.
constexpr qint64 ProgressStep = 500;

// Thrown to leave the transaction when the progress cancels.
struct Cancelled
{
};

// Every project the import creates gets this status.
const QString ProjectStatus = QStringLiteral("IN PROGRESS");

// The names go in before any record, so the keys that the records carry already have their rows. A
// plan with nothing new inserts nothing here.
void storeNames(TdmData &data, const TImportPlan &plan, const QDateTime &now)
{
    for (const TImportPlan::Client &client : plan.newClients)
        InsertRow(data, QStringLiteral("CLIENT"),
                  {{QStringLiteral("CL_PK"), client.key},
                   {QStringLiteral("CL_NAME"), client.name},
                   // The Clients list searches the contact too (LIKE '%'),
                   // which a client without one would never match.
                   {QStringLiteral("CL_CONTACT"), QStringLiteral("")},
                   {QStringLiteral("CL_DEFAULTRATE"), client.rate},
                   {QStringLiteral("CL_CREATEDATE"), now},
                   {QStringLiteral("CL_UPDATEDATE"), now}});
    // Both dates of a new project are set to the same origin date, since the plan carries none.
    const QDate unset = DateTimeValue::origin();
    for (const TImportPlan::Project &project : plan.newProjects)
        InsertRow(data, QStringLiteral("PROJECT"),
                  {{QStringLiteral("PR_PK"), project.key},
                   {QStringLiteral("PR_CL"), project.clientKey},
                   {QStringLiteral("PR_PR"), project.parentKey},
                   {QStringLiteral("PR_NAME"), project.name},
                   {QStringLiteral("PR_STATUS"), ProjectStatus},
                   {QStringLiteral("PR_STARTDATE"), unset},
                   {QStringLiteral("PR_ENDDATE"), unset},
                   {QStringLiteral("PR_PCTCOMPLETE"), 0.0},
                   {QStringLiteral("PR_RATE"), project.rate},
                   {QStringLiteral("PR_CREATEDATE"), now},
                   {QStringLiteral("PR_UPDATEDATE"), now}});
    for (const TImportPlan::Category &category : plan.newCategories)
        InsertRow(data, QStringLiteral("CATEGORIES"),
                  {{QStringLiteral("CA_PK"), category.key},
                   {QStringLiteral("CA_NAME"), category.name},
                   {QStringLiteral("CA_ACTIVE"), QStringLiteral("Y")},
                   {QStringLiteral("CA_CREATEDATE"), now},
                   {QStringLiteral("CA_UPDATEDATE"), now}});
}

// An invoiced record whose file gives no invoice date is dated on the day of now.
QDate invoiceDate(const TImportPlan::Record &record, const QDateTime &now)
{
    return record.invoiceDate.isValid() ? record.invoiceDate : now.date();
}

// Keys from the file are kept as they are. A record without one gets a fresh key here, so every
// row has a TS_PK.
QString recordKey(const TImportPlan::Record &record)
{
    return record.key.isEmpty() ? NewRecordKey() : record.key;
}

void storeRecords(TdmData &data, const TImportPlan &plan, const QDateTime &now,
                  const TImportProgress &progress)
{
    // One statement is prepared once, and its parameters are bound again for each record.
    TSQLQuery insert(data);
    insert.SetSQL(QStringLiteral(
        "INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_USER, TS_STARTDATE, TS_STARTTIME, "
        "TS_ENDDATE, TS_ENDTIME, TS_DURATION, TS_PAUSE, TS_BILLED, TS_RATE, TS_BILLABLE, TS_AMOUNT, "
        "TS_NOTES, TS_CREATEDATE, TS_UPDATEDATE, TS_INVOICE, TS_INVOICEDATE)\r\n"
        "VALUES (:TS_PK, :TS_CL, :TS_PR, :TS_CA, :TS_USER, :TS_STARTDATE, :TS_STARTTIME, "
        ":TS_ENDDATE, :TS_ENDTIME, :TS_DURATION, :TS_PAUSE, :TS_BILLED, :TS_RATE, :TS_BILLABLE, :TS_AMOUNT, "
        ":TS_NOTES, :TS_CREATEDATE, :TS_UPDATEDATE, :TS_INVOICE, :TS_INVOICEDATE)\r\n"));
    // The invoices the file brings, each written to the invoice log.
    std::map<QString, Invoicing::InvoiceTotals> invoices;
    const qint64 total = qint64(plan.records.size());
    for (qint64 done = 0; done < total; ++done) {
        // Progress is checked before record done is stored. Cancelling at done 500 therefore
        // throws with rows 0 to 499 inserted inside the transaction that the throw leaves.
        if (done % ProgressStep == 0 && progress && !progress(done, total))
            throw Cancelled();
        const TImportPlan::Record &record = plan.records[size_t(done)];
        // TS_INVOICE and TS_INVOICEDATE get typed null values for records the file does not mark
        // invoiced. The three durations are stored as times of day counted from midnight.
        insert.ParamsByName({
            {QStringLiteral("TS_PK"), recordKey(record)},
            {QStringLiteral("TS_CL"), record.clientKey},
            {QStringLiteral("TS_PR"), record.projectKey},
            {QStringLiteral("TS_CA"), record.categoryKey},
            {QStringLiteral("TS_USER"), QStringLiteral("")},
            {QStringLiteral("TS_STARTDATE"), record.start.date()},
            {QStringLiteral("TS_STARTTIME"), record.start.time()},
            {QStringLiteral("TS_ENDDATE"), record.end.date()},
            {QStringLiteral("TS_ENDTIME"), record.end.time()},
            {QStringLiteral("TS_DURATION"), QTime::fromMSecsSinceStartOfDay(int(record.durationMs))},
            {QStringLiteral("TS_PAUSE"), QTime::fromMSecsSinceStartOfDay(int(record.pauseMs))},
            {QStringLiteral("TS_BILLED"), QTime::fromMSecsSinceStartOfDay(int(record.billedMs))},
            {QStringLiteral("TS_RATE"), record.rate},
            {QStringLiteral("TS_BILLABLE"), record.billable ? 1 : 0},
            {QStringLiteral("TS_AMOUNT"), record.amount},
            {QStringLiteral("TS_NOTES"), record.notes},
            {QStringLiteral("TS_CREATEDATE"), now},
            {QStringLiteral("TS_UPDATEDATE"), now},
            {QStringLiteral("TS_INVOICE"),
             record.invoiced ? QVariant(record.invoice) : QVariant(QMetaType::fromType<QString>())},
            {QStringLiteral("TS_INVOICEDATE"),
             record.invoiced ? QVariant(invoiceDate(record, now)) : QVariant(QMetaType::fromType<QDate>())},
        });
        insert.ExecSQL();
        if (record.invoiced) {
            // The map groups records by invoice number, so each number is logged once, in
            // ascending order. Hours come from the worked duration, not the billed one: 5400000 ms
            // adds 1.5.
            Invoicing::InvoiceTotals &totals = invoices[record.invoice];
            ++totals.records;
            totals.hours += double(record.durationMs) / 3600000.0;
            totals.amount += record.amount;
        }
    }
    // The invoice log is written inside the same transaction, after every record is inserted.
    for (const auto &[invoice, totals] : invoices)
        Invoicing::LogImported(data, invoice, totals, now);
    // A final call reports total of total, and an empty plan still makes it as 0 of 0. Cancelling
    // here still throws, after everything has been written.
    if (progress && !progress(total, total))
        throw Cancelled();
}

} // namespace

bool StoreImportPlan(TdmData &data, const TImportPlan &plan, const QDateTime &now,
                     const TImportProgress &progress)
{
    try {
        // Cancelled is caught outside InTransaction, so the throw passes through the transaction
        // before it turns into false. Any other exception, AppError included, goes on to the
        // caller.
        data.InTransaction([&] {
            storeNames(data, plan, now);
            storeRecords(data, plan, now, progress);
        });
    } catch (const Cancelled &) {
        return false;
    }
    return true;
}
