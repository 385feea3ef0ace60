#include "common/appfixture.h"
#include "data/clientdataset.h"
#include "reports/engine/report.h"
#include "reports/engine/reportpreview.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The preview of the timesheet list over a real database: it shows the first
// page at once and lays out the rest from the event loop, and what it prints
// or saves is the report laid out in one go.
class TestReportPreview : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    static constexpr int Records = 150;
    static constexpr int SliceRows = 10;

    // Every run's text, page by page.
    static QList<QStringList> pageTexts(const TReportDocument &document)
    {
        QList<QStringList> pages;
        for (int page = 0; page < document.PageCount(); ++page)
            pages << document.Page(page).Texts();
        return pages;
    }

    // The timesheet list over the data module's rows; asked counts the
    // values the report asked for.
    void setUp(TReport &report, const TModelDataSource &source, int *asked = nullptr)
    {
        report.LoadFromFile(QStringLiteral(ZORVANT_SOURCE_DIR) + "/resources/reports/listtimesheets_a4.frf");
        report.SetClock(f->clock);
        report.SetDataSource(&source);
        report.SetValueHandler([&report, asked](const QString &name, QString &value) {
            if (asked)
                ++*asked;
            dmData->ReporterGetValue(name, value, [&report](const QString &field) { return report.FieldValue(field); });
        });
    }

    // The same report laid out in one go, on rows read afresh.
    QList<QStringList> oneShot()
    {
        dmData->PrepareTimesheetReport("", "", 0, 0, false, false);
        const TModelDataSource source(*dmData->MasterDataset());
        TReport report;
        setUp(report, source);
        report.PrepareReport();
        return pageTexts(report.Document());
    }

    static QString pdfText(const QString &pdftotext, const QString &file)
    {
        QProcess process;
        process.start(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private slots:
    void init()
    {
        f = new AppFixture;
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{C1}', 'Acme')");
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES ('{C2}', 'Zenith')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{P1}', '{C1}', 'Alpha')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{P2}', '{C2}', 'Beta')");
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES ('{K}', 'Work')");
        // Every tenth note wraps over several lines.
        const QString longNote = QStringLiteral("Went through the figures of the quarter with the client ").repeated(3);
        dmData->InTransaction([&] {
            for (int i = 0; i < Records; ++i) {
                const bool first = i < Records / 2;
                f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_STARTTIME, "
                        "TS_ENDTIME, TS_DURATION, TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT, TS_NOTES) VALUES "
                        "(:key, :client, :project, '{K}', :day, '09:00', '10:30', '01:30:00', '00:05:00', 40, "
                        "1, 60, :notes)",
                        {{"key", QStringLiteral("{T%1}").arg(i)},
                         {"client", first ? "{C1}" : "{C2}"},
                         {"project", first ? "{P1}" : "{P2}"},
                         {"day", QDate(2026, 1, 1).addDays(i)},
                         {"notes", QStringLiteral("Task %1 ").arg(i) + (i % 10 == 0 ? longNote : QString())}});
            }
        });
    }

    void cleanup() { delete f; }

    // Page 1 shows before the rest is laid out; the count grows as the
    // event loop turns and ends as the report laid out in one go. Find looks
    // in the pages laid out so far.
    void previewGrowsFromTheFirstPage()
    {
        const QList<QStringList> expected = oneShot();
        QVERIFY(expected.size() > 3);
        dmData->PrepareTimesheetReport("", "", 0, 0, false, false);
        const TModelDataSource source(*dmData->MasterDataset());
        TReport report;
        setUp(report, source);
        QStringList labels;
        QList<int> counts;
        QStringList found;
        bool barWhileGrowing = false;
        bool barAtEnd = true;
        f->prompter.dialogScripts.enqueue([&](QDialog &dialog) {
            auto &preview = static_cast<TReportPreview &>(dialog);
            preview.SetSliceRows(SliceRows);
            const auto *label = dialog.findChild<QLabel *>(QStringLiteral("PageLabel"));
            const auto *bar = dialog.findChild<QProgressBar *>(QStringLiteral("LayoutProgress"));
            const auto *status = dialog.findChild<QLabel *>(QStringLiteral("StatusLabel"));
            auto *find = dialog.findChild<QLineEdit *>(QStringLiteral("FindEdit"));
            labels << label->text();
            counts << report.Document().PageCount();
            barWhileGrowing = !bar->isHidden() && bar->value() < bar->maximum();
            find->setText(QStringLiteral("Task %1").arg(Records - 1));
            preview.FindActionExecute();
            found << status->text();
            for (int turn = 0; !report.ReportComplete() && turn < 10 * Records; ++turn) {
                QCoreApplication::processEvents();
                if (report.Document().PageCount() != counts.last()) {
                    counts << report.Document().PageCount();
                    labels << label->text();
                }
            }
            labels << label->text();
            barAtEnd = !bar->isHidden();
            preview.FindActionExecute();
            found << status->text();
            QCOMPARE(preview.PageView()->MatchPage(), report.Document().PageCount() - 1);
        });

        QVERIFY(report.ShowReport(f->prompter));

        QCOMPARE(f->prompter.dialogsShown, QStringList{"ReportPreview"});
        QCOMPARE(labels.first(), QStringLiteral("Page 1 of 1…")); // the second page is still being filled
        QVERIFY(barWhileGrowing);
        QVERIFY2(counts.size() > 2, qPrintable(labels.join(u'|')));
        QVERIFY(std::is_sorted(counts.begin(), counts.end()));
        QCOMPARE(labels.last(), QStringLiteral("Page 1 of %1").arg(expected.size()));
        QVERIFY(!barAtEnd);
        QCOMPARE(found, QStringList({QStringLiteral("The text \"Task %1\" was not found in the pages laid out so far.")
                                         .arg(Records - 1),
                                     QString()}));
        QCOMPARE(pageTexts(report.Document()), expected);
        QVERIFY(expected.last().contains(QStringLiteral("Page %1 of %1").arg(expected.size())));
    }

    // Closing the preview halfway stops the layout: nothing runs on, and the
    // report can still be laid out to its end later, as in one go.
    void closingWhileLayingOutStopsCleanly()
    {
        const QList<QStringList> expected = oneShot();
        dmData->PrepareTimesheetReport("", "", 0, 0, false, false);
        const TModelDataSource source(*dmData->MasterDataset());
        TReport report;
        int asked = 0;
        setUp(report, source, &asked);
        f->prompter.dialogScripts.enqueue([&](QDialog &dialog) {
            static_cast<TReportPreview &>(dialog).SetSliceRows(SliceRows);
            // The user closes the preview, in its own modal loop, once it
            // shows four pages.
            QTimer user;
            connect(&user, &QTimer::timeout, &dialog, [&] {
                if (report.Document().PageCount() >= 4)
                    dialog.findChild<QAction *>(QStringLiteral("CloseAction"))->trigger();
            });
            user.start(0);
            dialog.exec();
        });

        QVERIFY(report.ShowReport(f->prompter));
        const int askedAtClose = asked;
        const int pagesAtClose = report.Document().PageCount();
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();

        QCOMPARE(asked, askedAtClose);
        QCOMPARE(report.Document().PageCount(), pagesAtClose);
        QVERIFY(!report.ReportComplete());
        QVERIFY(report.RowsLaidOut() < report.RowCount());
        QVERIFY(report.ContinueReport(-1));
        QCOMPARE(pageTexts(report.Document()), expected);
    }

    // Rows read again while the preview lays out (another screen refreshed
    // them) stop the layout with a message: the pages so far stay in sight,
    // and no report of old and new rows mixed is printed or saved.
    void rowsChangedWhileLayingOutStopTheLayout()
    {
        dmData->PrepareTimesheetReport("", "", 0, 0, false, false);
        const TModelDataSource source(*dmData->MasterDataset());
        TReport report;
        setUp(report, source);
        bool laying = false;
        bool printable = true;
        int pages = 0;
        QString status;
        f->prompter.dialogScripts.enqueue([&](QDialog &dialog) {
            auto &preview = static_cast<TReportPreview &>(dialog);
            preview.SetSliceRows(SliceRows);
            pages = report.Document().PageCount();
            dmData->PrepareTimesheetReport("", "", 0, 0, false, false);
            laying = preview.LayOutSlice();
            printable = dialog.findChild<QAction *>(QStringLiteral("PrintAction"))->isEnabled()
                        || dialog.findChild<QAction *>(QStringLiteral("ExportPdfAction"))->isEnabled();
            status = dialog.findChild<QLabel *>(QStringLiteral("StatusLabel"))->text();
        });

        QVERIFY(report.ShowReport(f->prompter));

        QVERIFY(!laying);
        QVERIFY(!printable);
        QCOMPARE(f->prompter.texts(),
                 QStringList({"The rows of the report changed while its pages were laid out, so it stops here. "
                              "Run the report again for the rows as they are now."}));
        QCOMPARE(status, QStringLiteral("The report could not be laid out to its end; only the pages so far are shown."));
        QCOMPARE(report.Document().PageCount(), pages);
        QVERIFY(!report.ReportComplete());
    }

    // Saving while the pages are still laid out lays out the rest first;
    // the file has the pages of the report laid out in one go.
    void pdfOfAGrowingPreviewIsTheOneShotReport()
    {
        QTemporaryDir folder;
        const QString oneShotPdf = folder.filePath(QStringLiteral("oneshot.pdf"));
        dmData->PrepareTimesheetReport("", "", 0, 0, false, false);
        {
            const TModelDataSource source(*dmData->MasterDataset());
            TReport report;
            setUp(report, source);
            report.PrepareReport();
            report.ExportPdf(oneShotPdf);
        }
        const QList<QStringList> expected = oneShot();

        dmData->PrepareTimesheetReport("", "", 0, 0, false, false);
        const TModelDataSource source(*dmData->MasterDataset());
        TReport report;
        setUp(report, source);
        const QString previewPdf = folder.filePath(QStringLiteral("preview.pdf"));
        f->prompter.fileNames.enqueue(previewPdf);
        QString status;
        f->prompter.dialogScripts.enqueue([&](QDialog &dialog) {
            QVERIFY(!report.ReportComplete());
            dialog.findChild<QAction *>(QStringLiteral("ExportPdfAction"))->trigger();
            status = dialog.findChild<QLabel *>(QStringLiteral("StatusLabel"))->text();
        });

        QVERIFY(report.ShowReport(f->prompter));

        QCOMPARE(status, QStringLiteral("Saved as %1.").arg(QDir::toNativeSeparators(previewPdf)));
        QVERIFY(report.ReportComplete());
        QCOMPARE(pageTexts(report.Document()), expected);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString text = pdfText(pdftotext, previewPdf);
        QCOMPARE(text.count(u'\f'), expected.size()); // one form feed after each page
        QCOMPARE(text, pdfText(pdftotext, oneShotPdf));
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
