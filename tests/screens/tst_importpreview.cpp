/*
 * Tests the import path from ImportFile through the preview dialog to the stored timesheet
 * records, driving every dialog through the fixture's prompter queues. import queues the file name
 * the file dialog will return and a script that receives the preview, then calls ImportFile and
 * returns its result. storedRecords renders every record with its client, project and category
 * names, so two databases can be compared whole. writeFile creates small inputs in a temporary
 * directory owned by the test object. init gives each test a fresh fixture, and cleanup nulls f so
 * the next init starts clean.
 */
#include "common/appfixture.h"
#include "common/errorof.h"
#include "core/taskprogress.h"
#include "data/clientdataset.h"
#include "framework/baselist.h"
#include "screens/importfile.h"
#include "screens/importpreview.h"
#include "screens/listclients.h"
#include "screens/listtimesheets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QSqlRecord>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// File > Import... from the file dialog through the preview to the stored
// records, worked with the keyboard.
class TestImportPreview : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    // A member, so the directory and its files last as long as the test object and are removed
    // with it.
    QTemporaryDir dir;

    // Returns the full path written, or an empty string when the file cannot be opened for
    // writing.
    QString writeFile(const QString &name, const QByteArray &text)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(text);
        return file.fileName();
    }

    int records() { return f->value("SELECT COUNT(*) FROM TIMESHEET").toInt(); }

    // Runs the import of file, with script working its preview.
    bool import(const QString &file, std::function<void(TImportPreviewForm &)> script)
    {
        // The file name is queued before the script because the import asks for the file before it
        // shows the preview.
        f->prompter.fileNames.enqueue(file);
        // Wraps the caller's script so that it receives the shown dialog as the preview form.
        f->prompter.dialogScripts.enqueue([script](QDialog &dialog) {
            script(static_cast<TImportPreviewForm &>(dialog));
        });
        return ImportFile(f->prompter, f->clock, nullptr);
    }

    // Every record with its names, a line each, in the order of the keys.
    QStringList storedRecords()
    {
        // Left joins keep a record even when its client, project or category is missing. Ordering
        // by key makes the lines from two databases line up one for one.
        TSQLQuery query(*dmData);
        query.SetSQL("SELECT TS_PK, CL_NAME, PR_NAME, CA_NAME, TS_STARTDATE, TS_STARTTIME, TS_ENDDATE, "
                     "TS_ENDTIME, TS_DURATION, TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT, TS_NOTES, TS_INVOICE, "
                     "TS_INVOICEDATE FROM TIMESHEET LEFT JOIN CLIENT ON CL_PK = TS_CL LEFT JOIN PROJECT ON PR_PK = TS_PR "
                     "LEFT JOIN CATEGORIES ON CA_PK = TS_CA ORDER BY TS_PK");
        query.Open();
        QStringList rows;
        while (query.Next()) {
            QStringList fields;
            // Every column of the row, as text, joined with '|' into one line per record.
            for (int i = 0; i < query.query().record().count(); ++i)
                fields << query.query().value(i).toString();
            rows << fields.join('|');
        }
        return rows;
    }

    // Shows the preview, then presses Space on its OK (Import) button, as a keyboard user would.
    static void pressImport(TImportPreviewForm &preview)
    {
        preview.show();
        QTest::keyClick(preview.Buttons->button(QDialogButtonBox::Ok), Qt::Key_Space);
    }

private slots:
    void init() { f = new AppFixture; }
    void cleanup()
    {
        delete f;
        f = nullptr;
    }

    // toggl.csv gives four records, one of them for the temporary project, and two new clients.
    // Neither the date order choice nor the leave-out box appears for this file, unlike the files
    // below.
    void importShowsThePlanAndStoresOnImport()
    {
        QString summary;
        QVERIFY(import(QFINDTESTDATA("../data/import/toggl.csv"), [&](TImportPreviewForm &preview) {
            summary = preview.Summary->toPlainText();
            QVERIFY(!preview.DateOrder->isVisibleTo(&preview));
            QVERIFY(!preview.LeaveOutUnreadable->isVisibleTo(&preview));
            pressImport(preview);
        }));
        QVERIFY(summary.contains("Format: Toggl Track"));
        QVERIFY(summary.contains("Records to import: 4 (1 to the temporary project"));
        QVERIFY(summary.contains("Clients to create (2): Acme, Café Zoë"));
        // The recorded file dialog is a '|'-separated entry; section 2 onwards is its filter
        // string.
        QCOMPARE(f->prompter.fileDialogs.front().section('|', 2), QString("Time records (*.csv *.tsv *.txt "
                                                                          "*.json);;All files (*)"));
        QCOMPARE(records(), 4);
        QCOMPARE(f->prompter.texts().last(), QString("4 records imported."));

        // The new clients are in the Clients list.
        QWidget host;
        // The new clients must show in a Clients list created afterwards, not only in the import's
        // own summary.
        auto *clients = TBaseListFrame::Create<TListClientsFrame>(f->prompter, f->clock, &host);
        QStringList listed;
        for (int row = 0; row < clients->ListDataset->RecordCount(); ++row)
            listed << clients->ListDataset->Value(row, "CL_NAME").toString();
        QVERIFY2(listed.contains("Acme") && listed.contains("Café Zoë"), qPrintable(listed.join(", ")));
    }

    // Escape closes the preview: ImportFile returns false and no record is stored.
    void cancelStoresNothing()
    {
        QVERIFY(!import(QFINDTESTDATA("../data/import/toggl.csv"), [](TImportPreviewForm &preview) {
            preview.show();
            QTest::keyClick(&preview, Qt::Key_Escape);
        }));
        QCOMPARE(records(), 0);
    }

    // A long store shows its progress; Cancel there stores nothing.
    void cancelInTheProgressWindowStoresNothing()
    {
        // The client count is taken first to show the cancel also keeps back the clients the
        // import would create.
        const int clients = f->value("SELECT COUNT(*) FROM CLIENT").toInt();
        // Every reading of the clock advances it by the progress delay, so the progress window
        // opens at once. cancelProgress makes the prompter cancel that window.
        f->clock.stepEachReading(TaskProgress::DelayMsecs);
        f->prompter.cancelProgress = true;
        QVERIFY(!import(QFINDTESTDATA("../data/import/toggl.csv"), pressImport));
        QCOMPARE(f->prompter.progressTexts, QStringList{"Importing 4 records..."});
        // No progress window is left open after the cancel.
        QCOMPARE(f->prompter.progressOpen, 0);
        QCOMPARE(f->prompter.texts().last(), QString("The import was cancelled; nothing was stored."));
        QCOMPARE(records(), 0);
        QCOMPARE(f->value("SELECT COUNT(*) FROM CLIENT").toInt(), clients);
    }

    void ambiguousDatesAreAskedAndThePlanFollowsTheAnswer()
    {
        // 03/04/2024 reads either way. The default month/day/year order gives 4 March. Key_Up
        // switches to day/month/year, giving 3 April, which is the date stored.
        const QString file = writeFile("harvest.csv", "Date,Client,Project,Task,Notes,Hours,Billable?\n"
                                                      "03/04/2024,Acme,Web,Design,x,1,Yes\n");
        QVERIFY(import(file, [](TImportPreviewForm &preview) {
            preview.show();
            QVERIFY(preview.DateOrder->isVisibleTo(&preview));
            QVERIFY(preview.Summary->toPlainText().contains("Dates read as month/day/year"));
            preview.DateOrder->setFocus();
            QTest::keyClick(preview.DateOrder, Qt::Key_Up);
            QVERIFY(preview.Summary->toPlainText().contains("Dates read as day/month/year"));
            pressImport(preview);
        }));
        QCOMPARE(f->value("SELECT TS_STARTDATE FROM TIMESHEET").toDate(), QDate(2024, 4, 3));
    }

    void unreadableRowsKeepImportDisabledUntilTheyAreLeftOut()
    {
        const QString file = writeFile("bad.csv", "Date,Client,Project,Task,Notes,Hours,Billable?\n"
                                                  "2024-03-04,Acme,Web,Design,x,1,Yes\n"
                                                  "2024-02-30,Acme,Web,Design,x,1,Yes\n");
        QVERIFY(import(file, [](TImportPreviewForm &preview) {
            preview.show();
            QPushButton *importButton = preview.Buttons->button(QDialogButtonBox::Ok);
            QVERIFY(!importButton->isEnabled());
            QVERIFY(preview.Summary->toPlainText().contains(
                "line 3: the date \"2024-02-30\" is not a date that exists"));
            // Leaving out the unreadable row enables Import, and only the one good record is
            // stored.
            QTest::keyClick(preview.LeaveOutUnreadable, Qt::Key_Space);
            QVERIFY(importButton->isEnabled());
            pressImport(preview);
        }));
        QCOMPARE(records(), 1);
    }

    // The Timesheets list exported as "CSV (data)" and imported into another
    // database gives every record back as it was: keys, names, times and
    // durations to the second, rates, amounts, invoices, and texts that a
    // spreadsheet would take for formulas.
    void ourDataExportComesBackWhole()
    {
        // Pads n to 12 digits, so key(11) ends in 000000000011 and ORDER BY TS_PK sorts these keys
        // as numbers.
        const auto key = [](int n) { return QString("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QChar('0')); };
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME) VALUES (:K, '=Acme, \"Ltd\"')", {{"K", key(1)}});
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME, PR_RATE) VALUES (:K, :C, 'Café Zoë 🚀', 40)",
                {{"K", key(2)}, {"C", key(1)}});
        f->exec("INSERT INTO CATEGORIES (CA_PK, CA_NAME) VALUES (:K, '@home')", {{"K", key(3)}});
        // Each row holds key, start date and time, end date and time, duration, pause, rate,
        // billable, amount and notes. Record 12 runs past midnight; record 13 crosses into the
        // next year.
        const QList<QVariantList> rows = {
            {key(11), QDate(2026, 2, 2), QTime(9, 0, 5), QDate(2026, 2, 2), QTime(10, 32, 8), QTime(1, 2, 3),
             QTime(0, 30), 40.0, 1, 41.38, "-2 hours, \"said\" he\nsecond line"},
            {key(12), QDate(2026, 2, 3), QTime(22, 0), QDate(2026, 2, 4), QTime(1, 15), QTime(3, 15), QTime(0, 0),
             12.5, 0, 0.0, "'quoted already"},
            {key(13), QDate(2026, 12, 31), QTime(23, 59, 59), QDate(2027, 1, 1), QTime(0, 0, 59),
             QTime(0, 1), QTime(0, 0), 0.0, 1, 0.0, ""},
        };
        for (const QVariantList &r : rows)
            f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_STARTDATE, TS_STARTTIME, TS_ENDDATE, "
                    "TS_ENDTIME, TS_DURATION, TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT, TS_NOTES) VALUES "
                    "(:K, :CL, :PR, :CA, :SD, :ST, :ED, :ET, :D, :P, :R, :B, :A, :N)",
                    {{"K", r[0]}, {"CL", key(1)}, {"PR", key(2)}, {"CA", key(3)}, {"SD", r[1]}, {"ST", r[2]},
                     {"ED", r[3]}, {"ET", r[4]}, {"D", r[5]}, {"P", r[6]}, {"R", r[7]}, {"B", r[8]},
                     {"A", r[9]}, {"N", r[10]}});
        // Only record 11 is invoiced, so the round trip covers both empty and filled invoice
        // fields.
        f->exec("UPDATE TIMESHEET SET TS_INVOICE = '2026-014', TS_INVOICEDATE = '2026-03-01' WHERE TS_PK = :K",
                {{"K", key(11)}});
        const QStringList before = storedRecords();
        QCOMPARE(before.size(), 3);

        // The export dialog worked with the keyboard: the last format, Enter.
        const QString target = dir.filePath("data.csv");
        // Scripts the export dialog: End selects the last format, which must be "CSV (data)", and
        // Return accepts it.
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            d.show();
            auto *formats = d.findChild<QListWidget *>("FormatList");
            formats->setFocus();
            QTest::keyClick(formats, Qt::Key_End);
            QCOMPARE(formats->currentItem()->text(), QString("CSV (data)"));
            QTest::keyClick(formats, Qt::Key_Return);
        });
        f->prompter.fileNames.enqueue(target);
        {
            QWidget host;
            auto *list = TBaseListFrame::Create<TListTimesheetsFrame>(f->prompter, f->clock, &host);
            // Find first, so the list holds the records that Export writes.
            list->FindAction->trigger();
            list->ExportAction->trigger();
        }
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The header may begin with either TS_PK or PR_NAME; both column orders are accepted.
        QVERIFY2(text.startsWith("TS_PK,") || text.startsWith("PR_NAME,"), text.left(80));
        // Record 13 runs 23:59:59 to 00:00:59 across the new year, and durations are written as
        // h:mm:ss, so 0:01:00 keeps the second.
        QVERIFY(text.contains(",2026-12-31,23:59:59,2027-01-01,00:00:59,0:01:00,0:00:00,"));
        // A note that already starts with a quote is written with that quote doubled, whether or
        // not the field is quoted.
        QVERIFY(text.contains("\"''quoted already\"") || text.contains(",''quoted already"));
        // No "Created:" line appears, so the file holds only the header and data.
        QVERIFY(!text.contains("Created:"));

        // A new fixture gives an empty database to import into; cleanup deletes this one at the
        // end.
        delete f;
        f = new AppFixture;
        // After the import, every record line matches the one taken before the export.
        QVERIFY(import(target, pressImport));
        QCOMPARE(storedRecords(), before);
        // A second import adds nothing.
        import(target, pressImport);
        QCOMPARE(storedRecords(), before);
    }

    void aFileThatCannotBeReadIsReportedBeforeAnyPreview()
    {
        // An empty file fails inside ImportFile. errorOf catches the thrown message, and no
        // preview is ever shown.
        const QString file = writeFile("empty.csv", "");
        f->prompter.fileNames.enqueue(file);
        QCOMPARE(errorOf([&] { ImportFile(f->prompter, f->clock, nullptr); }), QString("The file is empty."));
        QVERIFY(f->prompter.dialogsShown.isEmpty());
    }
};

QTEST_MAIN(TestImportPreview)
#include "tst_importpreview.moc"
