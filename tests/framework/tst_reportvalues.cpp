/*
 * Checks the data module's report value callback, ReporterGetValue, on a small fixture database,
 * and printing from list screens through RunReport. init builds a fresh AppFixture for each test
 * with one client, two projects, one category and four timesheet rows, and cleanup deletes it.
 * preparedTexts lays out the shipped A4 timesheet layout over dmData's master dataset and sends
 * every named value to ReporterGetValue with the report's current field values. ask calls
 * ReporterGetValue directly with a fixed field lookup. The value tests call PrepareTimesheetReport
 * before either helper; it selects the rows and starts every sum at zero.
 */
#include "common/appfixture.h"
#include "data/clientdataset.h"
#include "framework/reportrunner.h"
#include "reports/engine/report.h"
#include "data/sqlfilterclass.h"
#include "framework/baselist.h"
#include "screens/listcategories.h"

#include <QLabel>

#include <QtTest>

// The data module's report values on a small database, through the shipped
// timesheet layout and the page model.
// A client list with the client report.
class TTestClientsFrame : public TBaseListFrame
{
public:
    using TBaseListFrame::TBaseListFrame;
    // Base name the frame puts into ListReportName when asked to print. The print test points it
    // at a name with no layout to reach the warning path. After a successful print it expects
    // ListReportName to have become a path under the fixture's reports folder ending in .frf.
    QString ReportBase = "listclients";
    QString GetTableName() const override { return "CLIENT"; }
    QString GetKeyFieldName() const override { return "CL_PK"; }
    void ConfigureList() override { SortField = "CL_NAME"; }
    void CreateColumns() override { AddColumn("CL_NAME", "Client"); }
    // Builds the list query from the CLIENT table, ordered by SortField and SortDirection, before
    // the base class runs it. The print test relies on this re-reading the table: a client
    // inserted after construction shows in the record count only once printing refreshes the list.
    void RefreshList() override
    {
        TSQLFilter filter(GetTableName());
        filter.AddOrderBy(SortField, SortDirection);
        ListSQL = filter.GetSelectSQL();
        TBaseListFrame::RefreshList();
    }
    void PrepareReport() override { ListReportName = ReportBase; }
};

class TestReportValues : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;

    // Inserts one billable timesheet row for client {C} and category {K} on a fixed date. key
    // serves as both the primary key and the start time, so each row needs a distinct key. Rate
    // and amount go through QString::arg(double), so 40 is written as 40.
    void record(const QString &key, const QString &project, const QString &duration,
                const QString &pause, double rate, double amount)
    {
        f->exec(QString("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_STARTTIME, "
                        "TS_ENDTIME, TS_DURATION, TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT) VALUES "
                        "('%1', '{C}', '%2', '{K}', '2005-03-01', '%1', '23:59', '%3', '%4', %5, 1, %6)")
                    .arg(key, project, duration, pause)
                    .arg(rate)
                    .arg(amount));
    }

    // Lays out the shipped A4 timesheet layout against dmData's current master dataset. Returns
    // every placed text of every page in order, so tests can check totals by exact string.
    QStringList preparedTexts()
    {
        TReport report;
        report.LoadFromFile(QStringLiteral(ZORVANT_SOURCE_DIR) + "/resources/reports/listtimesheets_a4.frf");
        report.SetClock(f->clock);
        // The data source and the report are both locals, so the report's pointer to source stays
        // valid for the whole PrepareReport call.
        const TModelDataSource source(*dmData->MasterDataset());
        report.SetDataSource(&source);
        // Every named value goes to ReporterGetValue with a field lookup that reads the report's
        // current row, so sums are taken from the row being placed.
        report.SetValueHandler([&report](const QString &name, QString &value) {
            dmData->ReporterGetValue(name, value, [&report](const QString &field) { return report.FieldValue(field); });
        });
        report.PrepareReport();
        QStringList texts;
        for (int i = 0; i < report.Document().PageCount(); ++i)
            texts << report.Document().Page(i).Texts();
        return texts;
    }

    // Asks ReporterGetValue for one name with the value seeded as "untouched", so a name the
    // callback ignores shows up as that word. The lookup gives a duration of 1:00:00.400, a zero
    // rate and amount, a project start date of 1899-12-30, and a null value for any other field.
    QString ask(const QString &name)
    {
        QString value = "untouched";
        dmData->ReporterGetValue(name, value, [](const QString &field) -> QVariant {
            if (field == "TS_DURATION")
                return QTime(1, 0, 0, 400);
            if (field == "TS_RATE" || field == "TS_AMOUNT")
                return 0.0;
            if (field == "PR_STARTDATE")
                return QDate(1899, 12, 30);
            return {};
        });
        return value;
    }

private slots:
    void init()
    {
        f = new AppFixture;
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{C}', 'Acme')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{P1}', '{C}', 'Alpha')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{P2}', '{C}', 'Beta')");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('{K}', 'Work')");
        // Alpha gets 01:00 and 01:30 (02:30) with 10 minutes of pause. Beta gets 12:00 and 11:00
        // (23:00) with 5 minutes, and one of its rows has rate and amount 0. Grand totals are
        // 25:30 of duration, 00:15 of pause and 40 + 60 + 0 + 110 = 210.00 of amount.
        record("01:00", "{P1}", "01:00:00", "00:10:00", 40, 40);
        record("02:00", "{P1}", "01:30:00", "00:00:00", 40, 60);
        record("03:00", "{P2}", "12:00:00", "00:05:00", 0, 0);
        record("04:00", "{P2}", "11:00:00", "00:00:00", 10, 110);
    }

    void cleanup() { delete f; }

    void groupAndGrandTotalsComeOutOfTheWalk()
    {
        for (int run = 0; run < 2; ++run) { // printing again gives the same totals
            // PrepareTimesheetReport is called again on each run before laying out, so the second
            // run starts from fresh sums.
            dmData->PrepareTimesheetReport("", "", 0, 0, false, false);
            const QStringList texts = preparedTexts();
            QVERIFY2(texts.contains("02:30:00"), qPrintable(texts.join('|')));
            QVERIFY(texts.contains("23:00:00"));
            // Grand duration 02:30 + 23:00, in the form the layout prints it.
            QVERIFY(texts.contains("25:30: 0"));
            QVERIFY(texts.contains("00:15:00"));
            QVERIFY(texts.contains("210.00"));
            QVERIFY(texts.contains(ReportPageFooter));
            QVERIFY(texts.contains("Page 1 of 1"));
        }

        // Blank when zero: the zero row prints no rate and no amount.
        dmData->PrepareTimesheetReport("", "Beta", 0, 0, false, false);
        // Filtered to Beta only. Without BlankWhenZero, the zero rate and zero amount print as
        // "0".
        QStringList texts = preparedTexts();
        QVERIFY(texts.contains("0"));
        // A program-wide option. PrepareTimesheetReport runs again after setting it; then no text
        // is exactly "0", while 110 still prints.
        ProgramOptions->BlankWhenZero = true;
        dmData->PrepareTimesheetReport("", "Beta", 0, 0, false, false);
        texts = preparedTexts();
        QVERIFY(!texts.contains("0"));
        QVERIFY(texts.contains("110"));
    }

    void namesAndTheirSums()
    {
        dmData->PrepareTimesheetReport("", "", 0, 0, false, false); // every sum 0
        // The lookup's 1:00:00.400 prints to the second, and the name matches whatever its case,
        // as the next line shows.
        QCOMPARE(ask("duration"), QString("01:00:00"));
        // The second request adds another 3 600 400 ms. The group sum then holds 2 × 3 600 400 = 7
        // 200 800 ms, kept as a fraction of a day: 7 200 800 / 86 400 000 ≈ 0.08334.
        QCOMPARE(ask("Duration"), QString("01:00:00"));
        // Every request counts, to the millisecond.
        QCOMPARE(dmData->ReportTotals().GroupDuration(), (2 * 3600000 + 800) / 86400000.0);
        // Unlike duration, rate is matched in capitals only. Lowercase leaves the value as it was,
        // while RATE formats the lookup's 0.0 as "0".
        QCOMPARE(ask("rate"), QString("untouched"));
        QCOMPARE(ask("RATE"), QString("0"));
        QCOMPARE(ask("GTOTALAMOUNT"), QString("0.00"));
        // TotalDuration returns the group sum (2 h 800 ms, shown as 02:00:00) and clears it, as
        // the next check shows. The grand total still reads 02:00:00 afterwards.
        QCOMPARE(ask("TotalDuration"), QString("02:00:00"));
        QCOMPARE(dmData->ReportTotals().GroupDuration(), 0.0);
        QCOMPARE(ask("GTOTALDURATION"), QString("02:00:00"));
        // A project start date of 1899-12-30 from the lookup prints as an empty string.
        QCOMPARE(ask("ProjectStartDate"), QString(""));
        QCOMPARE(ask("PercentComplete"), QString("0.00"));
        // A name the callback does not know keeps whatever value the caller passed in.
        QCOMPARE(ask("SOMETHINGELSE"), QString("untouched"));
    }

    // Both paper variants go into the fixture's reports folder. After printing, the test expects
    // ListReportName to name one of the listclients_ files there.
    void printingFromAListPreviewsAndRefreshes()
    {
        QFile::copy(QStringLiteral(ZORVANT_SOURCE_DIR) + "/resources/reports/listclients_a4.frf",
                    f->folder.filePath("reports/listclients_a4.frf"));
        QFile::copy(QStringLiteral(ZORVANT_SOURCE_DIR) + "/resources/reports/listclients_ltr.frf",
                    f->folder.filePath("reports/listclients_ltr.frf"));
        auto *frame = TBaseListFrame::Create<TTestClientsFrame>(f->prompter, f->clock, nullptr);
        QCOMPARE(frame->RecordCountLabel->text(), QString("Total No. of Records: 2"));
        // Added after the list was loaded, so the label reads 3 only once a print has refreshed
        // the list.
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{D}', 'Delta')");

        // A missing layout: the warning, no preview, the list as it was.
        frame->ReportBase = "nosuchlist";
        // With no layout of that name, printing shows one message, opens no dialog and leaves the
        // list unrefreshed at 2 records.
        frame->PrintAction->trigger();
        QCOMPARE(f->prompter.texts().size(), 1);
        QVERIFY(f->prompter.dialogsShown.isEmpty());
        QCOMPARE(frame->RecordCountLabel->text(), QString("Total No. of Records: 2"));

        frame->ReportBase = "listclients";
        // With the layout present, the preview dialog is shown and the list is refreshed to
        // include Delta.
        frame->PrintAction->trigger();
        QCOMPARE(f->prompter.dialogsShown, QStringList{"ReportPreview"});
        QVERIFY(frame->ListReportName.endsWith(".frf"));
        QVERIFY(frame->ListReportName.startsWith(f->folder.filePath("reports/listclients_")));
        QCOMPARE(frame->RecordCountLabel->text(), QString("Total No. of Records: 3"));
        delete frame;
    }

    void aMissingLayoutWarnsAndPrintsNothing()
    {
        TListCategoriesFrame frame(f->prompter, f->clock);
        frame.Construct();
        QString name = "nosuchreport";
        int asked = 0;
        // With no reports/nosuchreport_ layout in the fixture folder, RunReport returns false
        // without calling the value handler or showing a dialog. It shows one message naming the
        // file it looked for.
        const bool shown = RunReport(f->prompter, f->clock, name, *frame.ListDataset,
                                     [&asked](const QString &, QString &, const auto &) { ++asked; });
        QVERIFY(!shown);
        QCOMPARE(asked, 0);
        QVERIFY(f->prompter.dialogsShown.isEmpty());
        QCOMPARE(f->prompter.texts().size(), 1);
        QVERIFY(f->prompter.texts()[0].startsWith("Report file " + f->folder.filePath("reports/nosuchreport_")));
        QVERIFY(f->prompter.texts()[0].endsWith(".frf not found."));
    }
};

QTEST_MAIN(TestReportValues)
#include "tst_reportvalues.moc"
