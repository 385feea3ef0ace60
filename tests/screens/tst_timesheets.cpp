/*
 * Tests of the timesheet list screen. Each test starts from the clients, projects, categories and
 * timesheet records that init stores, and opens a fresh list frame under a host widget. It drives
 * the frame as a user would, through its actions, the client and project picker, date fields and
 * grid title clicks. It then checks the built SQL statement, the keys listed in order, the status
 * bar text, validator icons, report texts and the prompter's messages. The helpers record, keys,
 * status and reportTexts hold the steps the tests share; init and cleanup build and tear down the
 * fixture and host around every test.
 */
#include "common/appfixture.h"
#include "core/messages.h"
#include "data/clientdataset.h"
#include "framework/dateedit.h"
#include "framework/editbutton.h"
#include "framework/listgridmodel.h"
#include "framework/navigatorbar.h"
#include "framework/validators.h"
#include "reports/engine/report.h"
#include "screens/listtimesheets.h"
#include "screens/selectclientproject.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// The list with its report values within reach of the tests.
class TTestTimesheetsFrame : public TListTimesheetsFrame
{
public:
    using TListTimesheetsFrame::TListTimesheetsFrame;
    using TListTimesheetsFrame::ReporterGetValue;
};

// Two clients with three projects, two categories and four records worth
// 31 hours 15 minutes, all in February 2026; the clock stands on 2 March
// 2026, 09:00.
class TestTimesheets : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    // Parent for every frame a test opens; cleanup deletes it, and with it the frames under it,
    // before the fixture they were given.
    QWidget *host = nullptr;

    // Builds the frame through the base list's Create factory with the fixture's prompter and
    // clock, so its messages are recorded and its "today" is the fixed clock. The tests read keys
    // straight after opening, so the frame is already listed when this returns.
    TTestTimesheetsFrame *openList()
    {
        auto *frame = TBaseListFrame::Create<TTestTimesheetsFrame>(f->prompter, f->clock, host);
        frame->resize(900, 500);
        return frame;
    }

    // Stores one billable timesheet record. start must hold a date and a time separated by one
    // space: "2026-02-02 09:00" splits into the date 2026-02-02 and the time 09:00. Both are bound
    // for the end as well as the start, and duration and pause are stored as times of day.
    void record(const QString &key, const QString &client, const QString &project,
                const QString &category, const QString &start, const QString &duration,
                const QString &pause, double rate, double amount)
    {
        const QStringList moment = start.split(' ');
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_STARTTIME, "
                "TS_ENDDATE, TS_ENDTIME, TS_DURATION, TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT) "
                "VALUES (:K, :CL, :PR, :CA, :SD, :ST, :SD, :ST, :D, :P, :R, 1, :A)",
                {{"K", key}, {"CL", client}, {"PR", project}, {"CA", category},
                 {"SD", QDate::fromString(moment[0], Qt::ISODate)},
                 {"ST", QTime::fromString(moment[1], "hh:mm")},
                 {"D", QTime::fromString(duration, "hh:mm")}, {"P", QTime::fromString(pause, "hh:mm")},
                 {"R", rate}, {"A", amount}});
    }

    // Reads TS_PK from each row of the list's dataset in its current order, so a comparison checks
    // both the filter and the sort.
    static QStringList keys(TListTimesheetsFrame *frame)
    {
        QStringList list;
        for (int row = 0; row < frame->ListDataset->RecordCount(); ++row)
            list << frame->ListDataset->Value(row, "TS_PK").toString();
        return list;
    }

    // Qt's own parts of a control: a tool bar's overflow arrow, a table's
    // corner, a calendar's month buttons.
    static bool isQtInternal(QWidget *widget)
    {
        // Walks from the widget up through its parents. Any ancestor whose object name starts with
        // "qt_", any calendar, or any table corner button marks the widget as internal.
        for (QWidget *w = widget; w; w = w->parentWidget())
            if (w->objectName().startsWith("qt_") || qobject_cast<QCalendarWidget *>(w)
                || w->inherits("QTableCornerButton"))
                return true;
        return false;
    }

    // The status bar carries both the total duration and the sort description, depending on the
    // last action.
    static QString status(TListTimesheetsFrame *frame) { return frame->JvStatusBar1->currentMessage(); }

    // Prints without a preview. It sets the variant and lets the frame prepare the report, then
    // loads the A4 layout named after ListReportName. It binds the report to the list's dataset
    // and sends every value request to the frame's ReporterGetValue, with report.FieldValue as the
    // lookup of the current row's fields. Afterwards it clears the dataset's index field names,
    // which printing from the frame also leaves empty, and returns the texts of every page in page
    // order.
    QStringList reportTexts(TTestTimesheetsFrame *frame, int variant)
    {
        frame->PrintVariant = variant;
        frame->PrepareReport();
        TReport report;
        report.LoadFromFile(QStringLiteral(ZORVANT_SOURCE_DIR) + "/resources/reports/"
                            + frame->ListReportName + "_a4.frf");
        report.SetClock(f->clock);
        const TModelDataSource source(*frame->ListDataset);
        report.SetDataSource(&source);
        // The handler captures report and frame by reference; both live until this method returns,
        // after the last request.
        report.SetValueHandler([&](const QString &name, QString &value) {
            frame->ReporterGetValue(name, value, [&report](const QString &field) { return report.FieldValue(field); });
        });
        report.PrepareReport();
        frame->ListDataset->SetIndexFieldNames(QString());
        QStringList texts;
        for (int i = 0; i < report.Document().PageCount(); ++i)
            texts << report.Document().Page(i).Texts();
        return texts;
    }

private slots:
    // Every test gets its own fixture and host. Totals over the four listed records: durations
    // 1:30 + 6:00 + 12:00 + 11:45 = 31:15, pauses 0:10 + 0:05 = 0:15, amounts 60 + 240 + 0 + 117.5
    // = 417.50.
    void init()
    {
        f = new AppFixture;
        host = new QWidget;
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{C1}', 'Acme')");
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{C2}', 'Bravo')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_RATE) VALUES ('{P1}', '{C1}', 'Alpha', 40)");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{P2}', '{C1}', 'Beta')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{P3}', '{C2}', 'Gamma')");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('{K1}', 'Design')");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('{K2}', 'Build')");
        // Amount is rate times hours: 40 × 1.5 = 60 here and 40 × 6 = 240 for R2.
        record("{R1}", "{C1}", "{P1}", "{K1}", "2026-02-02 09:00", "01:30", "00:10", 40, 60);
        record("{R2}", "{C1}", "{P1}", "{K1}", "2026-02-03 09:00", "06:00", "00:00", 40, 240);
        record("{R3}", "{C2}", "{P3}", "{K1}", "2026-02-01 08:00", "12:00", "00:05", 0, 0);
        // 10 × 11.75 hours = 117.5, which the report shows with a single decimal as the column
        // holds it.
        record("{R4}", "{C1}", "{P2}", "{K2}", "2026-02-04 10:00", "11:45", "00:00", 10, 117.5);
        // Without a category a record is not listed.
        record("{R0}", "{C1}", "{P1}", "", "2026-02-05 10:00", "01:00", "00:00", 0, 0);
    }

    // The host goes first, so the frames are destroyed while the fixture's database and prompter
    // still exist.
    void cleanup()
    {
        delete host;
        delete f;
    }

    void columnsAndTheUnfilteredStatement()
    {
        // A billed time on R1 that differs from its duration lets the Billed column be told apart
        // from the Duration column.
        f->exec("UPDATE TIMESHEET SET TS_BILLED = '01:45' WHERE TS_PK = '{R1}'");
        TTestTimesheetsFrame *frame = openList();
        QStringList titles;
        for (const auto &column : frame->GridModel->Columns())
            titles << column.title;
        QCOMPARE(titles, (QStringList{"Project", "Category", "Start Date", "Start Time", "End Date",
                                      "End Time", "Duration", "Billed", "Pause", "Client", "Invoice"}));
        // With both name fields empty each name condition is LIKE '%'. The inner join on
        // CATEGORIES is what drops R0. BILLED takes TS_BILLED where it is set and the duration
        // otherwise.
        QCOMPARE(frame->ListSQL, QString("SELECT TIMESHEET.*, PROJECT.*, CLIENT.*, CATEGORIES.*, "
                                         "COALESCE(TS_BILLED, TS_DURATION) AS BILLED FROM TIMESHEET\r\n"
                                         "INNER JOIN PROJECT ON PR_PK = TS_PR\r\n"
                                         "INNER JOIN CLIENT ON CL_PK = TS_CL\r\n"
                                         "INNER JOIN CATEGORIES ON CA_PK = TS_CA\r\n"
                                         "WHERE\r\n"
                                         "(CL_NAME LIKE '%')\r\n"
                                         "AND(PR_NAME LIKE '%')\r\n"
                                         "ORDER BY TS_STARTDATE,TS_STARTTIME \r\n"));
        // Sorted by start date: R3 on 1 Feb, R1 on 2 Feb, R2 on 3 Feb, R4 on 4 Feb.
        QCOMPARE(keys(frame), (QStringList{"{R3}", "{R1}", "{R2}", "{R4}"}));
        // Durations and pauses in hours and minutes; the walk for the total
        // leaves the last row current.
        QCOMPARE(frame->GridModel->index(1, 6).data().toString(), QString("01:30"));
        QCOMPARE(frame->GridModel->index(1, 7).data().toString(), QString("01:45"));
        QCOMPARE(frame->GridModel->index(1, 8).data().toString(), QString("00:10"));
        // A record stored before billing increments bills its duration.
        QCOMPARE(frame->GridModel->index(2, 7).data().toString(), QString("06:00"));
        QCOMPARE(frame->ListGrid->currentIndex().row(), 3);
        QVERIFY(f->prompter.messages.isEmpty());
    }

    // Names chosen in the picker are matched exactly, with UPPER on both sides; typed text is
    // matched with LIKE. A start date without an end date runs to 23:59:59 of the clock's day, 2
    // March, so {TODAY} is found and {LATER} on 3 March is not.
    void searches_data()
    {
        QTest::addColumn<QStringList>("pickedPath");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<QStringList>("found");
        // With no date limit both March records appear after the three February ones of Acme, in
        // start date order.
        QTest::newRow("a client alone from the picker")
            << QStringList{"Acme"} << "" << QDate() << QDate()
            << "(UPPER(CL_NAME) = UPPER('Acme'))\r\nAND(PR_NAME LIKE '%')\r\nORDER"
            << QStringList{"{R1}", "{R2}", "{R4}", "{TODAY}", "{LATER}"};
        QTest::newRow("a project from the picker")
            << QStringList{"Bravo", "Gamma"} << "" << QDate() << QDate()
            << "(UPPER(CL_NAME) = UPPER('Bravo'))\r\nAND(UPPER(PR_NAME) = UPPER('Gamma'))\r\nORDER" << QStringList{"{R3}"};
        // "B%" matches Beta only, whose one record is R4.
        QTest::newRow("a typed pattern") << QStringList{} << "B%" << QDate() << QDate()
                                         << "AND(UPPER(PR_NAME) LIKE UPPER('B%'))" << QStringList{"{R4}"};
        QTest::newRow("a start date alone: up to and including today")
            << QStringList{} << "" << QDate(2026, 2, 3) << QDate()
            << "AND (TS_STARTDATE BETWEEN CAST ('2026-02-03 00:00:00' AS TIMESTAMP) AND "
               "CAST ('2026-03-02 23:59:59' AS TIMESTAMP))\r\nORDER"
            << QStringList{"{R2}", "{R4}", "{TODAY}"};
        // From 1 to 2 February, end of day included: R3 on the 1st and R1 on the 2nd.
        QTest::newRow("both dates") << QStringList{} << "" << QDate(2026, 2, 1) << QDate(2026, 2, 2)
                                    << "CAST ('2026-02-01 00:00:00' AS TIMESTAMP) AND "
                                       "CAST ('2026-02-02 23:59:59' AS TIMESTAMP)"
                                    << QStringList{"{R3}", "{R1}"};
    }

    // The two March records are stored before the frame opens, so the list starts with six
    // records.
    void searches()
    {
        QFETCH(QStringList, pickedPath);
        QFETCH(QString, project);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, conditions);
        QFETCH(QStringList, found);
        record("{TODAY}", "{C1}", "{P1}", "{K1}", "2026-03-02 07:00", "01:00", "00:00", 40, 40);
        record("{LATER}", "{C1}", "{P1}", "{K1}", "2026-03-03 07:00", "01:00", "00:00", 40, 40);
        TTestTimesheetsFrame *frame = openList();
        if (!pickedPath.isEmpty()) {
            // The script is queued before the button click and runs when the picker dialog opens.
            // It checks that the picker opens without sub-projects and without a caller form,
            // selects the path, and confirms with the Select action.
            f->prompter.dialogScripts.enqueue([pickedPath](QDialog &d) {
                auto &picker = static_cast<TSelectClientProjectForm &>(d);
                QVERIFY(!picker.IncludeSubProjects);
                QVERIFY(!picker.CallerForm);
                QVERIFY(picker.SelectNode(pickedPath));
                picker.SelectAction->trigger();
            });
            frame->ClientName->Button()->click();
            // value(1) is empty when only a client was picked, so the project field must then stay
            // empty.
            QCOMPARE(frame->ClientName->text(), pickedPath.first());
            QCOMPARE(frame->ProjectName->text(), pickedPath.value(1));
        }
        // An empty pattern types nothing, leaving the picker's project name in the field.
        QTest::keyClicks(frame->ProjectName, project);
        frame->StartDate->SetDate(from);
        frame->EndDate->SetDate(to);
        frame->FindAction->trigger();
        QVERIFY2(f->prompter.messages.isEmpty(), qPrintable(f->prompter.texts().join('\n')));
        QVERIFY2(frame->ListSQL.contains(conditions), qPrintable(frame->ListSQL));
        QCOMPARE(keys(frame), found);

        // Reset empties the picker's field and the dates too, and lists everything.
        frame->ResetAction->trigger();
        QVERIFY(frame->ClientName->text().isEmpty());
        QVERIFY(frame->ProjectName->text().isEmpty());
        QVERIFY(frame->StartDate->IsEmpty() && frame->EndDate->IsEmpty());
        // Six: R1 to R4 plus {TODAY} and {LATER}; R0 stays out because it has no category.
        QCOMPARE(keys(frame).size(), 6);
    }

    // "The future" is after the clock's day, 2 March 2026, so 3 March is refused. markedControl is
    // the field that gets the error icon and message, and focus is the field that receives focus.
    // These two differ when an end date comes without a start date.
    void refusedSearchesKeepTheList_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("markedControl");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("start date in the future") << QDate(2026, 3, 3) << QDate() << "StartDate"
                                                  << "Start Date cannot be in the future." << "StartDate";
        QTest::newRow("end date in the future") << QDate(2026, 2, 1) << QDate(2026, 3, 3) << "EndDate"
                                                << "End Date cannot be in the future" << "EndDate";
        QTest::newRow("end date without a start date")
            << QDate() << QDate(2026, 2, 1) << "EndDate"
            << "Start Date must be specified if End Date is specified." << "StartDate";
        QTest::newRow("end before start") << QDate(2026, 2, 3) << QDate(2026, 2, 2) << "EndDate"
                                          << "End Date cannot be earlier than Start Date." << "EndDate";
    }

    // A valid search for Alpha first gives a list of R1 and R2. A refused search for Beta must
    // leave that statement and list as they were. The error goes to the icon beside the field, not
    // to the prompter.
    void refusedSearchesKeepTheList()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, markedControl);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TTestTimesheetsFrame *frame = openList();
        // The host is shown so that focus can move inside it and focusWidget can be checked below.
        host->show();
        frame->ProjectName->setText("Alpha");
        frame->FindAction->trigger();
        const QString listed = frame->ListSQL;

        frame->ProjectName->setText("Beta");
        frame->StartDate->SetDate(from);
        frame->EndDate->SetDate(to);
        frame->FindAction->trigger();
        QVERIFY(frame->SearchRefused);
        QVERIFY(f->prompter.messages.isEmpty());
        QCOMPARE(frame->ListSQL, listed);
        QCOMPARE(keys(frame), (QStringList{"{R1}", "{R2}"}));
        const QList<QWidget *> marked = {frame->StartDate, frame->EndDate};
        // Only the named control carries an icon, and its tool tip holds the message; the other
        // date field has none.
        for (QWidget *control : marked) {
            QLabel *icon = frame->Validators->ErrorProvider()->IconFor(control);
            QCOMPARE(icon != nullptr, control->objectName() == markedControl);
            if (icon)
                QCOMPARE(icon->toolTip(), message);
        }
        // findChild looks the expected control up by its object name.
        QCOMPARE(host->focusWidget(), frame->findChild<QWidget *>(focus));

        // Reset after a refused search empties the fields and keeps the list.
        frame->ResetAction->trigger();
        QVERIFY(frame->StartDate->IsEmpty() && frame->EndDate->IsEmpty());
        QVERIFY(!frame->Validators->ErrorProvider()->IconFor(frame->EndDate));
        // Unlike a reset after a successful search, which lists everything again, the list stays
        // R1 and R2.
        QCOMPARE(keys(frame), (QStringList{"{R1}", "{R2}"}));
    }

    // Find with every field empty is refused with a message and nothing else. A start date alone
    // is enough: 4 February up to today, 2 March, finds only R4.
    void findNeedsACriterion()
    {
        TTestTimesheetsFrame *frame = openList();
        frame->FindAction->trigger();
        QCOMPARE(f->prompter.texts(), QStringList{Messages::text(Msg::NoSearchCriterion)});
        f->prompter.clear();
        frame->StartDate->SetDate(QDate(2026, 2, 4));
        frame->FindAction->trigger();
        QVERIFY(f->prompter.messages.isEmpty());
        QCOMPARE(keys(frame), QStringList{"{R4}"});
    }

    // The texts are the status bar's exact forms: the 31:15 of all records, the 7:30 of Alpha's R1
    // and R2, and a plain "00:00" when no record matches "Zeta".
    void totalDurationInTheStatusBar_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("total");
        QTest::newRow("a day and more") << "" << "Total Duration: 31:15: 0";
        QTest::newRow("under a day") << "Alpha" << "Total Duration: 07:30:00";
        QTest::newRow("nothing listed") << "Zeta" << "Total Duration: 00:00";
    }

    // RefreshList reloads with the typed project name as its only condition.
    void totalDurationInTheStatusBar()
    {
        QFETCH(QString, project);
        QFETCH(QString, total);
        TTestTimesheetsFrame *frame = openList();
        frame->ProjectName->setText(project);
        frame->RefreshList();
        QCOMPARE(status(frame), total);
    }

    // Columns by title position: 2 Start Date, 3 Start Time, 4 End Date, 5 End Time, 9 Client. A
    // date or time column sorts by its date and then its time. A second click on the same column
    // turns the order descending.
    void titleClicksSortDatesWithTheirTimes_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start date") << QList<int>{2} << "ORDER BY TS_STARTDATE ASC,TS_STARTTIME ASC"
                                    << "SORTED BY Start Date";
        QTest::newRow("start time twice") << QList<int>{3, 3} << "ORDER BY TS_STARTDATE DESC,TS_STARTTIME DESC"
                                          << "SORTED BY Start Time";
        QTest::newRow("end time") << QList<int>{5} << "ORDER BY TS_ENDDATE ASC,TS_ENDTIME ASC"
                                  << "SORTED BY End Time";
        QTest::newRow("end date twice") << QList<int>{4, 4} << "ORDER BY TS_ENDDATE DESC,TS_ENDTIME DESC"
                                        << "SORTED BY End Date";
        // A click on any other column replaces the earlier order with that column alone.
        QTest::newRow("another column alone") << QList<int>{3, 9} << "ORDER BY CL_NAME ASC"
                                              << "SORTED BY Client";
    }

    void titleClicksSortDatesWithTheirTimes()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, order);
        QFETCH(QString, shown);
        // R5 starts on 3 February at 08:00, the same day as R2 at 09:00, so only the time part of
        // the sort orders them.
        record("{R5}", "{C1}", "{P1}", "{K1}", "2026-02-03 08:00", "01:00", "00:00", 40, 40);
        TTestTimesheetsFrame *frame = openList();
        for (int column : clicks)
            frame->ListGridTitleClick(column);
        QVERIFY2(frame->ListSQL.endsWith(order + "\r\n"), qPrintable(frame->ListSQL));
        QCOMPARE(status(frame), shown);
        // Descending: R4 (4 Feb), R2 (3 Feb 09:00), R5 (3 Feb 08:00), R1 (2 Feb), R3 (1 Feb).
        if (order.contains("STARTDATE DESC"))
            QCOMPARE(keys(frame), (QStringList{"{R4}", "{R2}", "{R5}", "{R1}", "{R3}"}));
    }

    // Group totals in the order they are printed. Variant 1 goes by client then project: Acme
    // Alpha 7:30, Acme Beta 11:45, Bravo Gamma 12:00. Variant 2 puts category first: Build holds
    // only R4 at 11:45, then Design holds Alpha 7:30 and Gamma 12:00.
    void reportValuesAndTotals_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("groupTotals");
        QTest::newRow("by project") << 1 << QStringList{"07:30:00", "11:45:00", "12:00:00"};
        QTest::newRow("by category") << 2 << QStringList{"11:45:00", "07:30:00", "12:00:00"};
    }

    void reportValuesAndTotals()
    {
        QFETCH(int, variant);
        QFETCH(QStringList, groupTotals);
        TTestTimesheetsFrame *frame = openList();
        for (int run = 0; run < 2; ++run) { // printing again gives the same totals
            const QStringList texts = reportTexts(frame, variant);
            int at = 0;
            for (const QString &total : groupTotals) {
                // Each search starts where the previous total was found, so the totals must appear
                // in the listed order; a missing one gives -1 and fails.
                at = int(texts.indexOf(total, at));
                QVERIFY2(at >= 0, qPrintable(total + " in " + texts.join('|')));
            }
            QVERIFY(texts.contains("31:15: 0"));
            QVERIFY(texts.contains("00:15:00")); // the pauses
            QVERIFY(texts.contains("417.50"));
            QVERIFY(texts.contains("117.5"));   // one row's amount as the column holds it
            QVERIFY(texts.contains(ReportPageFooter));
            // Durations are fractions of a day: 31.25 hours / 24 is 31:15, and 0.25 / 24 is the 15
            // minutes of pauses.
            QCOMPARE(frame->Totals().GrandDuration(), 31.25 / 24);
            QCOMPARE(frame->Totals().GrandPause(), 0.25 / 24);
            QCOMPARE(frame->Totals().GrandAmount(), 417.5);
        }
    }

    // The stub lookup answers a few fields with fixed values and the rest with an empty QVariant.
    // Each ask starts from "untouched", so a name the frame does not answer leaves that text in
    // place.
    void reportNamesAndBlanks()
    {
        TTestTimesheetsFrame *frame = openList();
        frame->PrepareReport();
        const auto ask = [frame](const QString &name) {
            QString value = "untouched";
            frame->ReporterGetValue(name, value, [](const QString &field) -> QVariant {
                if (field == "TS_DURATION")
                    return QTime(1, 0);
                if (field == "TS_RATE" || field == "TS_AMOUNT")
                    return 0.0;
                if (field == "PR_STARTDATE")
                    return QDate(2026, 1, 5);
                return {};
            });
            return value;
        };
        // "duration" in lower case is answered while "rate" in lower case is not.
        QCOMPARE(ask("duration"), QString("01:00:00"));
        QCOMPARE(ask("rate"), QString("untouched"));
        QCOMPARE(ask("RATE"), QString("0"));
        // The grand amount comes with two decimals, "0.00" here.
        QCOMPARE(ask("GTOTALAMOUNT"), QString("0.00"));
        QCOMPARE(ask("ProjectStartDate"), QDate(2026, 1, 5).toString(QLocale().dateFormat(QLocale::ShortFormat)));
        QCOMPARE(ask("PAGEFOOTER"), ReportPageFooter);
        QCOMPARE(ask("SOMETHINGELSE"), QString("untouched"));
        // With BlankWhenZero set, zero values come back as empty strings instead of "0".
        ProgramOptions->BlankWhenZero = true;
        QCOMPARE(ask("RATE"), QString());
        QCOMPARE(ask("TOTALAMOUNT"), QString());
        // The data module's own report totals are not this list's.
        QCOMPARE(dmData->ReportTotals().GroupDuration(), 0.0);
    }

    void printingFromTheDropDownAndTheContextMenu()
    {
        // The four layouts, A4 and letter for the list and for the category variant, are copied
        // into the fixture folder's reports folder, where the printing below looks for them.
        for (const char *file : {"listtimesheets_a4.frf", "listtimesheetscat_a4.frf",
                                 "listtimesheets_ltr.frf", "listtimesheetscat_ltr.frf"})
            QFile::copy(QStringLiteral(ZORVANT_SOURCE_DIR) + "/resources/reports/" + file,
                        f->folder.filePath(QStringLiteral("reports/") + file));
        TTestTimesheetsFrame *frame = openList();
        QCOMPARE(frame->PrintButton->menu()->actions(),
                 (QList<QAction *>{frame->PrintListAction, frame->PrintCategoriesAction}));
        QCOMPARE(frame->PrintListAction->text(), QString("&Timesheet List"));
        QCOMPARE(frame->PrintCategoriesAction->text(), QString("Timesheet List By &Category"));
        QVERIFY(frame->PopupMenu1->actions().contains(frame->PrintAction));

        QStringList orders;
        // Runs while the preview dialog is open and records the dataset's sort fields and the
        // project order as printed, before printing clears the sort.
        const auto preview = [frame, &orders](QDialog &) {
            QStringList projects;
            for (int row = 0; row < frame->ListDataset->RecordCount(); ++row)
                projects << frame->ListDataset->Value(row, "PR_NAME").toString();
            orders << frame->ListDataset->IndexFieldNames() + " " + projects.join(',');
        };
        // The context menu's Print before any choice prints by category; after
        // a choice it prints that variant again.
        const QList<QAction *> entries = {frame->PrintAction, frame->PrintListAction,
                                          frame->PrintAction, frame->PrintCategoriesAction};
        // After each print the sort is cleared again, and the totals are those of the whole list.
        for (QAction *entry : entries) {
            f->prompter.dialogScripts.enqueue(preview);
            entry->trigger();
            QCOMPARE(frame->ListDataset->IndexFieldNames(), QString());
            QCOMPARE(frame->Totals().GrandDuration(), 31.25 / 24);
        }
        // One preview for each of the four entries.
        QCOMPARE(f->prompter.dialogsShown, QStringList(4, "ReportPreview"));
        // In the layouts' groups: category, client, project.
        const QString byCategory = "CA_NAME;CL_NAME;PR_NAME;TS_STARTDATE;TS_STARTTIME Beta,Alpha,Alpha,Gamma";
        const QString byProject = "CL_NAME;PR_NAME;TS_STARTDATE;TS_STARTTIME Alpha,Alpha,Beta,Gamma";
        QCOMPARE(orders, (QStringList{byCategory, byProject, byProject, byCategory}));
        // After printing, the list is back in start date order.
        QCOMPARE(keys(frame), (QStringList{"{R3}", "{R1}", "{R2}", "{R4}"}));
        QVERIFY(f->prompter.messages.isEmpty());
    }

    // The DeleteWhileTimerActive message is all that comes while the global TimerActive is set.
    // Once it is cleared, row 1 (R1) is deleted after the confirmation.
    void deleteRemovesOneRecord()
    {
        TTestTimesheetsFrame *frame = openList();
        frame->ListGrid->setCurrentIndex(frame->GridModel->index(1, 0));
        TimerActive = true;
        frame->DeleteAction->trigger();
        QCOMPARE(f->prompter.texts(), QStringList{Messages::text(Msg::DeleteWhileTimerActive)});
        TimerActive = false;

        f->prompter.clear();
        frame->ListGrid->setCurrentIndex(frame->GridModel->index(1, 0));
        frame->DeleteAction->trigger();
        QCOMPARE(f->prompter.texts(), (QStringList{Messages::text(Msg::ConfirmDelete),
                                                   Messages::text(Msg::RecordsDeleted)}));
        QCOMPARE(keys(frame), (QStringList{"{R3}", "{R2}", "{R4}"}));
        // Five stored minus the deleted R1 leaves four, R0 included.
        QCOMPARE(f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(), 4);
        QCOMPARE(f->value("SELECT COUNT(*) FROM PROJECT").toInt(), 4); // with the temporary project
        // 31:15 minus R1's 1:30.
        QCOMPARE(status(frame), QString("Total Duration: 29:45: 0"));
    }

    // Every label in the search box that ends with a colon needs a buddy. The grid and every
    // button, except Qt's internal ones and the navigator bar's, need a non-empty accessible name.
    void labelsButtonsAndGridAreNamed()
    {
        TTestTimesheetsFrame *frame = openList();
        for (QLabel *label : frame->SearchBox->findChildren<QLabel *>())
            if (label->text().endsWith(':'))
                QVERIFY2(label->buddy(), qPrintable(label->text()));
        QList<QWidget *> named = {frame->ListGrid};
        // The navigator bar names its buttons by tool tips only; it is the
        // list frame's, shared by every list.
        for (QAbstractButton *button : frame->findChildren<QAbstractButton *>())
            if (!isQtInternal(button) && !frame->SMDBAccessNavigator1->isAncestorOf(button))
                named << button;
        for (QWidget *widget : named) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
        }
    }
};

QTEST_MAIN(TestTimesheets)
#include "tst_timesheets.moc"
