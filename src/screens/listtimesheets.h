#pragma once

#include "core/reporttotals.h"
#include "data/sqlfilterclass.h"
#include "framework/baselist.h"

#include <QDate>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TDateEdit;
class TEditButton;

// A search the list is asked to run from elsewhere (the Summary page): the
// records of a client, a project or a category whose start lies in a span
// of days. Empty parts do not narrow the search.
struct TTimesheetSearch
{
    QString clientName;
    QString projectName;
    QString categoryKey;
    QString categoryName; // shown while the category narrows the list
    QDate from;
    QDate to;
};

// The list of time records with the names of their project, client and
// category, searched by client, project name and a range of start dates.
// The status bar shows the total duration of the listed records; Print
// offers the plain list and the list by category, with duration, pause and
// amount totals worked out while the report asks for its values.
class TListTimesheetsFrame : public TBaseListFrame
{
    Q_OBJECT
public:
    TListTimesheetsFrame(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);

    QString GetTableName() const override { return QStringLiteral("TIMESHEET"); }
    QString GetKeyFieldName() const override { return QStringLiteral("TS_PK"); }
    int GetOtherCriteriaCount() override;
    void InitSearchDefaults() override;
    void SortFieldChanged() override;
    void AfterListQuery() override;
    void ClearOtherCriteria() override;
    void ConfigureList() override;
    void CreateColumns() override;
    void RefreshList() override;
    void PrepareReport() override;
    void RemoveRecord(const QString &key) override;
    QString DeleteRefusal(const QString &key) override;
    void MarkInvoicedActionExecute();
    void UnmarkInvoiceActionExecute();

    void ClientNameClickBtn();
    // Puts the search's criteria into the search box (the category beside
    // it, until Reset) and lists what they find.
    void ShowRecordsOf(const TTimesheetSearch &search);
    void PrintVariantExecute(QAction *action);

    // The report variant Print runs: 1 the plain list, 2 by category, 0 until
    // one was chosen from the Print drop-down (the context menu's Print then
    // prints by category).
    int PrintVariant = 0;
    // The running totals of the print in progress; every print starts them
    // at zero.
    const TReportTotals &Totals() const { return m_totals; }

    // The screen's parts keep the names the program's design gives them.
    TEditButton *ClientName;      // search: the client chosen in the picker
    QLineEdit *ProjectName;       // search: the project name, typed or picked
    TDateEdit *StartDate;         // search: the first start date
    TDateEdit *EndDate;           // search: the last start date
    QToolButton *PrintButton;     // the tool bar's Print drop-down
    QMenu *PrintMenu;             // its two report variants
    QAction *PrintListAction;     // "&Timesheet List"
    QAction *PrintCategoriesAction; // "Timesheet List By &Category"
    QAction *MarkInvoicedAction;  // "Mark as &Invoiced...": the records listed
    QAction *UnmarkInvoiceAction; // "&Unmark Invoice..."
    QAction *InvoiceHistoryAction; // "Invoice &History"
    QLabel *CategoryLabel;        // the category a search from elsewhere narrowed the list to

protected:
    void ReporterGetValue(const QString &name, QString &value,
                          const std::function<QVariant(const QString &)> &field) override;

private:
    // Adds the durations of the listed rows first to last to the total.
    void addDurations(int first, int last);
    // The sum of the listed durations, in milliseconds, kept as the rows
    // arrive so the total needs no walk through them at the end.
    qint64 m_listedDuration = 0;
    QString m_categoryKey; // narrows the list when not empty
    // The search the list ran, for Mark as Invoiced.
    TSQLFilter m_search{QStringLiteral("TIMESHEET")};
    TReportTotals m_totals;
};
