#pragma once

#include "core/summarydata.h"
#include "core/summaryperiod.h"
#include "core/workinprogress.h"
#include "reports/engine/defaultprinter.h"
#include "screens/listtimesheets.h"

#include <QList>
#include <QWidget>
#include <functional>

class Clock;
class Prompter;
class QChart;
class QChartView;
class QComboBox;
class QGridLayout;
class QLabel;
class QPaintDevice;
class QPushButton;
class QScrollArea;
class QTimer;
class TDateEdit;

// The Summary page: where the time of a period went. A period chooser, the
// period's figures (hours worked, billable hours and amount, records), a
// chart of the hours per day, week or month stacked by client, and the
// hours by client, by project and by category, largest first. A click on a
// bar asks for the Timesheets page with the records behind it.
//
// The page is live: a change of the records (through any screen of this
// program), the runs in progress (WorkInProgress, asked at every refresh)
// and a new day show without a refresh by hand. A page not shown reads the
// database again when it shows.
class TSummaryFrame : public QWidget
{
    Q_OBJECT
public:
    TSummaryFrame(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);

    // The runs in progress; none when not set.
    std::function<QList<TWorkInProgress>()> WorkInProgress;
    // The default printer Print uses; tests hand in their own.
    DefaultPrinterPaper PrinterPaper = SystemDefaultPrinterPaper;

    // Reads the period's records again (at once while the page shows,
    // otherwise when it shows next).
    void Refresh();
    // The runs in progress moved on: the figures and charts count them
    // again, without reading the records.
    void RunningChanged();
    // The date changed: the period is worked out again from the new day
    // (a period of chosen days stays as it is).
    void DayChanged();

    const TSummary &Summary() const { return m_summary; }
    SummaryPeriod::Range Period() const { return m_range; }

    void SaveChartExecute();
    void PrintExecute();
    // Draws the figures and charts onto a device, scaled to fit its page.
    void RenderTo(QPaintDevice &device);

    // The screen's parts, named for tests and assistive tools.
    QComboBox *PeriodCombo;
    TDateEdit *FromDate;
    TDateEdit *ToDate;
    QPushButton *SaveChartButton;
    QPushButton *PrintButton;
    QLabel *TitleLabel;      // the period and its days
    QLabel *WorkedLabel;
    QLabel *BillableLabel;
    QLabel *AmountLabel;
    QLabel *UninvoicedLabel; // the billable amount that no invoice holds yet
    QLabel *RecordsLabel;
    QLabel *RunningLabel;    // how much of the hours is still running
    QChartView *HoursChart;
    QChartView *ClientChart;
    QChartView *ProjectChart;
    QChartView *CategoryChart;

signals:
    // A bar was clicked: the Timesheets page should show these records.
    void OpenTimesheets(const TTimesheetSearch &search);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum Breakdown { ByClient, ByProject, ByCategory };
    void arrangeChooser();
    void periodChosen();
    void datesEdited();
    void build();
    void buildHoursChart();
    void buildShareChart(QChartView *view, const QString &title, const QList<TSummary::Share> &shares,
                         Breakdown breakdown);
    void styleChart(QChart *chart) const;
    void barClicked(int layer, int bar);
    void shareClicked(Breakdown breakdown, const TSummary::Share &share);
    // The days of a bar that lie in the period, up to today.
    TTimesheetSearch searchFor(const QDate &from, const QDate &to) const;
    void writeFile(const QString &path);

    Prompter &m_prompter;
    Clock &m_clock;
    QGridLayout *m_chooser;   // the period, its days, Save Chart and Print
    QWidget *m_chooserButtons;     // Save Chart and Print
    bool m_chooserWrapped = false; // Save Chart and Print below the dates
    QWidget *m_content;       // what Save Chart and Print draw
    QScrollArea *m_scroll;
    SummaryPeriod::Range m_range;
    QList<TSummaryGroup> m_groups;
    TSummary m_summary;
    bool m_stale = true;
};
