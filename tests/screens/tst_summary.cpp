/*
 * Tests the Summary page over five fixed timesheet records and a settable clock. It covers the
 * total labels, the stacked hours chart by day or by month, and the project, client and category
 * bar charts. It also covers the period combo and date fields, reactions to database changes and a
 * run in progress, and clicks on bars that emit OpenTimesheets. The remaining tests cover saving
 * and printing, following the palette, and the layout of the chooser row. Each test gets a new
 * fixture and frame from init, shown and exposed so that geometry and mouse positions are real.
 * Labels are compared after plain() strips the bold tags.
 */
#include "common/appfixture.h"
#include "common/typing.h"
#include "data/clientdataset.h"
#include "framework/dateedit.h"
#include "reports/engine/defaultprinter.h"
#include "screens/listtimesheets.h"
#include "screens/summary.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QtTest>
#include <QValueAxis>

// The Summary page over a fixed week of records: Monday 28 September to
// Sunday 4 October 2026, over a month's end; the clock stands on Thursday
// 1 October, 10:00.
class TestSummary : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    // Deleted before the fixture in cleanup, because it was built with the fixture's prompter and
    // clock.
    TSummaryFrame *frame = nullptr;

    // Minutes become a time of day for TS_DURATION, so 150 gives 02:30; billable is stored as 1 or
    // 0.
    void record(const QString &key, const QString &client, const QString &project, const QString &category,
                const QDate &day, const QTime &start, int minutes, bool billable, double amount)
    {
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_STARTTIME, "
                "TS_DURATION, TS_BILLABLE, TS_AMOUNT) VALUES (:K, :CL, :PR, :CA, :SD, :ST, :D, :B, :A)",
                {{"K", key}, {"CL", client}, {"PR", project}, {"CA", category}, {"SD", day}, {"ST", start},
                 {"D", QTime(0, 0).addSecs(minutes * 60)}, {"B", billable ? 1 : 0}, {"A", amount}});
    }

    // Only <b> and </b> are removed; any other markup would stay in the compared text.
    static QString plain(const QLabel *label)
    {
        QString text = label->text();
        return text.remove("<b>").remove("</b>");
    }

    // Clicks the middle of a bar of a one-set chart, as the user would.
    static void clickBar(QChartView *view, int index)
    {
        // Only the first series and its first bar set are used, so this suits one-set charts. The
        // click lands at half the bar's value along the value axis and at the index along the
        // category axis; for example, a horizontal bar of 3.5 at index 1 is clicked at (1.75, 1).
        auto *series = qobject_cast<QAbstractBarSeries *>(view->chart()->series().first());
        QVERIFY(series);
        const double value = series->barSets().first()->at(index);
        const bool horizontal = qobject_cast<QHorizontalBarSeries *>(series);
        const QPointF inChart = view->chart()->mapToPosition(
            horizontal ? QPointF(value / 2, index) : QPointF(index, value / 2), series);
        // Maps from chart to scene to viewport coordinates, which is where mouseClick expects the
        // point.
        const QPoint at = view->mapFromScene(view->chart()->mapToScene(inChart));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    // A fixed locale makes locale-dependent text the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void init()
    {
        f = new AppFixture;
        f->clock.set(QDateTime(QDate(2026, 10, 1), QTime(10, 0)));
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{A}', 'Acme Ltd')");
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{B}', 'Bolt & Co')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{AS}', '{A}', 'Site')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{BA}', '{B}', 'App')");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES ('{D}', 'Design', 'Y')");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES ('{W}', 'Build', 'Y')");
        // In the week: 2:30 + 1:00 (across midnight) billable for Acme, 0:45
        // not billable for Bolt; outside it: Sunday before and Monday after.
        record("{1}", "{A}", "{AS}", "{D}", QDate(2026, 9, 28), QTime(9, 0), 150, true, 250.0);
        // Starts at 23:30 on Wednesday and runs past midnight; its hour is expected on Wednesday's
        // bar.
        record("{2}", "{A}", "{AS}", "{W}", QDate(2026, 9, 30), QTime(23, 30), 60, true, 100.25);
        record("{3}", "{B}", "{BA}", "{W}", QDate(2026, 10, 1), QTime(8, 0), 45, false, 75.0);
        record("{4}", "{A}", "{AS}", "{D}", QDate(2026, 9, 27), QTime(9, 0), 600, true, 1000.0);
        record("{5}", "{B}", "{BA}", "{D}", QDate(2026, 10, 5), QTime(9, 0), 600, true, 1000.0);
        // Built after the records are stored, so its first read already finds them.
        frame = new TSummaryFrame(f->prompter, f->clock);
        frame->resize(1000, 700);
        frame->show();
        // Geometry and clicks need the window on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(frame));
    }

    void cleanup()
    {
        delete frame;
        frame = nullptr;
        delete f;
        f = nullptr;
    }

    void figuresOfTheWeek()
    {
        QCOMPARE(frame->PeriodCombo->currentText(), QString("This Week"));
        QCOMPARE(frame->Period().from, QDate(2026, 9, 28));
        QCOMPARE(frame->Period().to, QDate(2026, 10, 4));
        // Worked 150+60+45 = 255 minutes = 4:15 and billable 150+60 = 210 = 3:30, with the amount
        // 250+100.25 = 350.25; records {4} and {5} fall outside the week.
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 4:15"));
        QCOMPARE(plain(frame->BillableLabel), QString("Billable hours: 3:30"));
        QCOMPARE(plain(frame->AmountLabel), QString("Billable amount: 350.25"));
        QCOMPARE(plain(frame->RecordsLabel), QString("Records: 3"));
        QCOMPARE(plain(frame->UninvoicedLabel), QString("Not yet invoiced: 350.25"));
        QVERIFY(frame->RunningLabel->isHidden());
        // Giving {2} an invoice takes its 100.25 out of the uninvoiced figure, 350.25−100.25 =
        // 250.00, while the billable amount is unchanged.
        f->exec("UPDATE TIMESHEET SET TS_INVOICE = '2026-014' WHERE TS_PK = '{2}'");
        frame->Refresh();
        QCOMPARE(plain(frame->UninvoicedLabel), QString("Not yet invoiced: 250.00"));
        QCOMPARE(plain(frame->AmountLabel), QString("Billable amount: 350.25"));

        // A bar a day, stacked by client; the record across midnight counts
        // on the day it started.
        auto *series = qobject_cast<QStackedBarSeries *>(frame->HoursChart->chart()->series().first());
        QVERIFY(series);
        QCOMPARE(series->barSets().size(), 2);
        QBarSet *acme = series->barSets()[0];
        QCOMPARE(acme->label(), QString("Acme Ltd"));
        QCOMPARE(acme->count(), 7);
        // Index 0 is Monday with {1}'s 2.5 hours and index 2 is Wednesday with {2}'s hour; the
        // second set's index 3 is Thursday's 0.75 from {3}.
        QCOMPARE(acme->at(0), 2.5);
        QCOMPARE(acme->at(2), 1.0);
        QCOMPARE(series->barSets()[1]->at(3), 0.75);

        auto *projects = qobject_cast<QHorizontalBarSeries *>(frame->ProjectChart->chart()->series().first());
        QVERIFY(projects);
        // The largest at the top, that is last.
        QCOMPARE(projects->barSets().first()->at(1), 3.5);
        // Site sums 2.5+1.0 = 3.5; App has {3}'s 0.75.
        QCOMPARE(projects->barSets().first()->at(0), 0.75);
    }

    // A period of months: a bar a month, the first one from the period's
    // first day (27 September), each client's records of the month in it.
    void monthsOfALongPeriod()
    {
        frame->PeriodCombo->setCurrentIndex(SummaryPeriod::Custom);
        TypeInto(frame->FromDate, "2026-09-27");
        TypeInto(frame->ToDate, "2027-03-31");
        auto *series = qobject_cast<QStackedBarSeries *>(frame->HoursChart->chart()->series().first());
        QVERIFY(series);
        QCOMPARE(series->barSets().size(), 2);
        QCOMPARE(series->barSets()[0]->label(), QString("Acme Ltd"));
        // September through March makes seven monthly bars.
        QCOMPARE(series->barSets()[0]->count(), 7);
        // The first bar covers 27–30 September: {4}'s 10 hours + 2.5 + 1.0 = 13.5. October's
        // second-set bar is {3}'s 0.75 + {5}'s 10 = 10.75, and all five records make 255+600+600 =
        // 1455 minutes = 24:15.
        QCOMPARE(series->barSets()[0]->at(0), 13.5);
        QCOMPARE(series->barSets()[1]->at(1), 10.75);
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 24:15"));
        QCOMPARE(plain(frame->RecordsLabel), QString("Records: 5"));

        // Keys stored with a blank after them are the same client and
        // project, as the database compares keys.
        record("{6}", "{B} ", "{BA} ", "{D}", QDate(2026, 11, 6), QTime(9, 0), 60, true, 10.0);
        frame->Refresh();
        QStringList layers;
        for (QBarSet *set : qobject_cast<QStackedBarSeries *>(frame->HoursChart->chart()->series().first())->barSets())
            layers << set->label();
        // The blank-suffixed keys add no third layer.
        QCOMPARE(layers, (QStringList{"Acme Ltd", "Bolt & Co"}));
        auto *projects = qobject_cast<QHorizontalBarSeries *>(frame->ProjectChart->chart()->series().first());
        // Still two project bars, not three.
        QCOMPARE(projects->barSets().first()->count(), 2);
    }

    void periodChosenByKeyboard()
    {
        frame->PeriodCombo->setFocus();
        QTest::keyClick(frame->PeriodCombo, Qt::Key_Down); // Last Week
        QCOMPARE(frame->Period().from, QDate(2026, 9, 21));
        // Last Week, 21–27 September, holds only {4}: 10:00.
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 10:00"));
        QTest::keyClick(frame->PeriodCombo, Qt::Key_Down); // This Month
        QCOMPARE(frame->Period().from, QDate(2026, 10, 1));
        QCOMPARE(frame->Period().to, QDate(2026, 10, 31));
        // October holds {3}'s 0:45 and {5}'s 10:00; {2} started on 30 September, so it is left
        // out.
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 10:45"));
        // The date fields follow the period chosen.
        QCOMPARE(frame->FromDate->Date(), QDate(2026, 10, 1));
        QTest::keyClick(frame->PeriodCombo, Qt::Key_End); // From/To keeps the days shown
        // End jumps to the last entry, Custom, which keeps the dates already shown.
        QCOMPARE(frame->PeriodCombo->currentIndex(), int(SummaryPeriod::Custom));
        QCOMPARE(frame->Period().to, QDate(2026, 10, 31));
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 10:45"));
    }

    void followsStoresEditsAndDeletes()
    {
        record("{6}", "{B}", "{BA}", "{W}", QDate(2026, 10, 2), QTime(9, 0), 30, true, 50.0);
        // Only events are processed, with no Refresh call: the new half hour on Friday gives
        // 4:15+0:30 = 4:45.
        QCoreApplication::processEvents();
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 4:45"));
        f->exec("UPDATE TIMESHEET SET TS_DURATION = '01:00:00' WHERE TS_PK = '{6}'");
        QCoreApplication::processEvents();
        // Stretching {6} to an hour gives 5:15; deleting {1} then removes 2:30, leaving 2:45 over
        // {2}, {3} and {6}.
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 5:15"));
        f->exec("DELETE FROM TIMESHEET WHERE TS_PK = '{1}'");
        QCoreApplication::processEvents();
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 2:45"));
        QCOMPARE(plain(frame->RecordsLabel), QString("Records: 3"));

        // Hidden, the page reads the records when it shows again.
        frame->hide();
        f->exec("DELETE FROM TIMESHEET WHERE TS_PK = '{6}'");
        QCoreApplication::processEvents();
        // While hidden, the total stays at 2:45 despite the delete; on showing again it drops
        // {6}'s hour to 1:45.
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 2:45"));
        frame->show();
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 1:45"));
    }

    void runInProgressAndNewDay()
    {
        TWorkInProgress run;
        run.day = QDate(2026, 10, 1);
        run.msecs = 20 * 60000;
        run.billable = true;
        run.clientKey = "{B}";
        run.clientName = "Bolt & Co";
        // The page takes runs in progress from this callable instead of a real timer.
        frame->WorkInProgress = [&run] { return QList<TWorkInProgress>{run}; };
        frame->RunningChanged();
        // The 20 running minutes are added to both totals: 4:15+0:20 = 4:35 and 3:30+0:20 = 3:50.
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 4:35"));
        QCOMPARE(plain(frame->BillableLabel), QString("Billable hours: 3:50"));
        QVERIFY(!frame->RunningLabel->isHidden());
        QCOMPARE(plain(frame->RunningLabel), QString("Running now: 0:20"));
        auto *series = qobject_cast<QStackedBarSeries *>(frame->HoursChart->chart()->series().first());
        // The running time is drawn as its own last bar set with a hatched brush.
        QCOMPARE(series->barSets().last()->label(), QString("Running"));
        QCOMPARE(series->barSets().last()->brush().style(), Qt::BDiagPattern);

        // Monday 5 October: the week is the next one.
        f->clock.set(QDateTime(QDate(2026, 10, 5), QTime(0, 0, 1)));
        // With the clock on Monday 5 October, This Week becomes 5–11 October, holding only {5}:
        // 10:00; the run dated 1 October no longer counts.
        frame->DayChanged();
        QCOMPARE(frame->Period().from, QDate(2026, 10, 5));
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 10:00"));
    }

    void aClickAsksForTheRecordsBehindTheBar()
    {
        QList<TTimesheetSearch> asked;
        // Collects each search the page emits.
        connect(frame, &TSummaryFrame::OpenTimesheets, this,
                [&asked](const TTimesheetSearch &search) { asked << search; });
        clickBar(frame->ClientChart, 1); // the top bar: Acme Ltd
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].clientName, QString("Acme Ltd"));
        // The search starts on the week's Monday but ends today, 1 October, not Sunday.
        QCOMPARE(asked[0].from, QDate(2026, 9, 28));
        QCOMPARE(asked[0].to, QDate(2026, 10, 1)); // nothing after today
        // Build holds 1.0+0.75 = 1.75 hours against Design's 2.5, so it is the smaller bar at
        // index 0; its search carries the category key and no client.
        clickBar(frame->CategoryChart, 0); // Build, the smaller
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].categoryKey, QString("{W}"));
        QCOMPARE(asked[1].clientName, QString());

        // The list runs the search it is handed.
        auto *list = TBaseListFrame::Create<TListTimesheetsFrame>(f->prompter, f->clock, nullptr);
        list->ShowRecordsOf(asked[1]);
        QCOMPARE(list->ListDataset->RecordCount(), 2);
        QVERIFY(list->CategoryLabel->text().contains("Build"));
        list->ResetActionExecute();
        QVERIFY(list->CategoryLabel->isHidden());
        delete list;
    }

    void saveChartAndPrint()
    {
        const QString base = f->folder.path() + "chart";
        // Each pass queues the name the save dialog will return, clicks Save Chart and checks the
        // file's content. A PNG must load as an image, a PDF must start with its header, and an
        // SVG must show XML or an svg tag in its first 64 bytes.
        for (const QString &suffix : {QString(".png"), QString(".svg"), QString(".pdf")}) {
            f->prompter.fileNames.enqueue(base + suffix);
            QTest::mouseClick(frame->SaveChartButton, Qt::LeftButton);
            QFile file(base + suffix);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(suffix));
            const QByteArray head = file.read(64);
            if (suffix == QString(".png"))
                QVERIFY(!QImage(base + suffix).isNull());
            else if (suffix == QString(".pdf"))
                QVERIFY(head.startsWith("%PDF"));
            else
                QVERIFY(head.contains("<?xml") || head.contains("<svg"));
        }
        // A name without an ending is a PNG image.
        f->prompter.fileNames.enqueue(base + "2");
        QTest::mouseClick(frame->SaveChartButton, Qt::LeftButton);
        QVERIFY(!QImage(base + "2.png").isNull());
        // A folder that does not exist: a message, no file.
        f->prompter.fileNames.enqueue(f->folder.path() + "missing/chart.png");
        QTest::mouseClick(frame->SaveChartButton, Qt::LeftButton);
        QVERIFY(f->prompter.texts().last().startsWith("The file "));
        // The earlier saves raised no message, so the failed one is the only message.
        QVERIFY(f->prompter.messages.size() == 1);

        // A callable that returns no paper size makes Print report PrinterInitErrorText.
        frame->PrinterPaper = [] { return std::optional<QPageSize::PageSizeId>(); };
        QTest::mouseClick(frame->PrintButton, Qt::LeftButton);
        QCOMPARE(f->prompter.texts().last(), PrinterInitErrorText);
    }

    void chartsFollowThePalette()
    {
        const QPalette light = frame->palette();
        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        // The chart background takes the palette's Base colour. The axis labels take the light
        // text colour; Text and WindowText are equal here, so the test does not tell which of the
        // two is used.
        frame->setPalette(dark);
        QChart *chart = frame->HoursChart->chart();
        QCOMPARE(chart->backgroundBrush().color(), QColor(0x20, 0x20, 0x20));
        QCOMPARE(chart->axes(Qt::Horizontal).first()->labelsBrush().color(), QColor(0xee, 0xee, 0xee));
        frame->setPalette(light);
        // Restoring the light palette brings Base back, so the chart follows changes both ways.
        QCOMPARE(frame->HoursChart->chart()->backgroundBrush().color(), light.color(QPalette::Base));
    }

    // In a narrow page Save Chart and Print go below the dates rather than
    // over them; in a wide one they share the row.
    void theChooserRowFitsANarrowPage()
    {
        // A widget's rectangle in frame coordinates.
        const auto place = [this](QWidget *w) { return QRect(w->mapTo(frame, QPoint()), w->size()); };
        const auto apart = [&] {
            const QList<QWidget *> row = {frame->PeriodCombo, frame->FromDate, frame->ToDate,
                                          frame->SaveChartButton, frame->PrintButton};
            for (QWidget *a : row)
                for (QWidget *b : row)
                    if (a != b && place(a).intersects(place(b)))
                        return false;
            // Besides no two of the five widgets overlapping, Print must end inside the frame.
            return place(frame->PrintButton).right() < frame->width();
        };
        // Room for the period and its dates with their captions, not for
        // the buttons too.
        int dates = 0;
        // Sums each caption and its buddy box (the period combo and both dates) with spacing, so
        // the resize below fits these but not the buttons.
        for (QLabel *caption : frame->findChildren<QLabel *>())
            if (QWidget *box = caption->buddy();
                box == frame->PeriodCombo || box == frame->FromDate || box == frame->ToDate)
                dates += caption->sizeHint().width() + box->sizeHint().width() + 12;
        frame->resize(dates + 40, 600);
        // QTRY waits until the layout has reacted to the resize.
        QTRY_VERIFY(place(frame->SaveChartButton).top() > place(frame->ToDate).bottom());
        QVERIFY(apart());
        frame->resize(1200, 600);
        QTRY_COMPARE(place(frame->SaveChartButton).top() < place(frame->ToDate).bottom(), true);
        QVERIFY(apart());
    }

    void emptyAndUnfinishedPeriods()
    {
        // Days chosen the wrong way round are put right; a period without
        // records shows zeros and empty charts.
        frame->PeriodCombo->setCurrentIndex(SummaryPeriod::Custom);
        TypeInto(frame->FromDate, "2026-01-31");
        TypeInto(frame->ToDate, "2026-01-01");
        // 31 January to 1 January is swapped to 1–31 January 2026, when no records exist.
        QCOMPARE(frame->Period().from, QDate(2026, 1, 1));
        QCOMPARE(plain(frame->WorkedLabel), QString("Hours worked: 0:00"));
        QCOMPARE(plain(frame->RecordsLabel), QString("Records: 0"));
        // The empty chart's hours are written apart (0.0, 0.2, ...), not as
        // 0, 0, 0, 1, 1, 1.
        auto *hours = qobject_cast<QValueAxis *>(frame->HoursChart->chart()->axes(Qt::Vertical).first());
        QVERIFY(hours);
        QStringList ticks;
        // Rebuilds each tick label as the axis prints it, from labelFormat and evenly spaced
        // values min + i·(max−min)/(tickCount−1); the set being as large as the list means no two
        // labels are alike.
        for (int i = 0; i < hours->tickCount(); ++i)
            ticks << QString::asprintf(qPrintable(hours->labelFormat()),
                                       hours->min() + i * (hours->max() - hours->min()) / (hours->tickCount() - 1));
        QCOMPARE(QSet<QString>(ticks.begin(), ticks.end()).size(), ticks.size());
        TypeInto(frame->ToDate, "");
        // Clearing the last day leaves no valid period, and the title asks for both days instead
        // of raising a message.
        QVERIFY(!frame->Period().isValid());
        QVERIFY(frame->TitleLabel->text().contains("choose the first and the last day"));
        QVERIFY(f->prompter.messages.isEmpty());
    }
};

QTEST_MAIN(TestSummary)
#include "tst_summary.moc"
