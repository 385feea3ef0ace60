#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class TdmData;
class TSQLFilter;

// Marking time records as invoiced, and what an invoice locks.
//
// An invoiced record holds its invoice's number and date; the database
// refuses to change or delete it (the trigger TS_INVOICED) until the invoice
// is taken away again. Every mark is written to INVOICELOG.
namespace Invoicing {

// The most characters an invoice number holds (the column TS_INVOICE).
constexpr int InvoiceNumberLength = 40;

// What a mark of some records would take: the billable ones not yet
// invoiced, with their hours and amount; the others are counted apart. The
// records are those a search of TIMESHEET finds (a list's, a report's).
struct Summary
{
    QString selection; // the statement of their keys; empty selects nothing
    int records = 0;   // billable and not yet invoiced
    double hours = 0;
    double amount = 0;
    int invoiced = 0;    // already invoiced, left out
    int notBillable = 0; // not billable, left out
};

// The summary of the records the search finds (none without one), read in
// one query.
Summary Summarize(TdmData &data, const TSQLFilter *search);

// What a mark did: taken counts the records that another machine invoiced
// since the summary was made, which this mark left alone.
struct MarkResult
{
    int marked = 0;
    int taken = 0;
    double hours = 0;
    double amount = 0;
};

// Marks the records of the summary's selection that are still billable and
// not invoiced with the invoice, with one statement, in one transaction with
// its row in INVOICELOG (none when nothing was marked). The number must be 1
// to InvoiceNumberLength characters (checked by the caller).
MarkResult Mark(TdmData &data, const Summary &summary, const QString &invoice, const QDate &date,
                const QDateTime &now);

// The records of an invoice, with their hours and amount.
struct InvoiceTotals
{
    int records = 0;
    double hours = 0;
    double amount = 0;
};
InvoiceTotals TotalsOf(TdmData &data, const QString &invoice);

// Takes the invoice away from its records, in one transaction with its row
// in INVOICELOG (reason says why); returns what was unlocked (no records
// when the invoice is unknown, and then nothing is written).
InvoiceTotals Unmark(TdmData &data, const QString &invoice, const QString &reason,
                     const QDateTime &now);

// Writes to INVOICELOG that an import brought the records of an invoice in
// as invoiced (within the import's transaction).
void LogImported(TdmData &data, const QString &invoice, const InvoiceTotals &totals, const QDateTime &now);

// The statement that lists INVOICELOG, newest first.
QString HistorySQL();

// The invoice that locks a record.
struct InvoiceMark
{
    QString invoice;
    QDate date;
};
// The invoice of the record with the key; none when it is not invoiced.
std::optional<InvoiceMark> InvoiceOf(TdmData &data, const QString &key);
// "This record was invoiced on 12 Dec 2026 with invoice 2026-014 and cannot
// be changed."
QString LockedText(const InvoiceMark &mark);

// How many invoiced records a client has, or a project has (booked on it,
// and with subProjects also on its sub-projects).
int InvoicedRecordsOfClient(TdmData &data, const QString &clientKey);
int InvoicedRecordsOfProject(TdmData &data, const QString &projectKey, bool subProjects);

} // namespace Invoicing
