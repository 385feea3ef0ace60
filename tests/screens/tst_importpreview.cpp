#include "common/appfixture.h"
#include "common/errorof.h"
#include "screens/importfile.h"
#include "screens/importpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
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
    QTemporaryDir dir;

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
        f->prompter.fileNames.enqueue(file);
        f->prompter.dialogScripts.enqueue([script](QDialog &dialog) {
            script(static_cast<TImportPreviewForm &>(dialog));
        });
        return ImportFile(f->prompter, f->clock, nullptr);
    }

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
        QCOMPARE(f->prompter.fileDialogs.front().section('|', 2), QString("Time records (*.csv *.tsv *.txt "
                                                                          "*.json);;All files (*)"));
        QCOMPARE(records(), 4);
        QCOMPARE(f->prompter.texts().last(), QString("4 records imported."));
    }

    void cancelStoresNothing()
    {
        QVERIFY(!import(QFINDTESTDATA("../data/import/toggl.csv"), [](TImportPreviewForm &preview) {
            preview.show();
            QTest::keyClick(&preview, Qt::Key_Escape);
        }));
        QCOMPARE(records(), 0);
    }

    void ambiguousDatesAreAskedAndThePlanFollowsTheAnswer()
    {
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
            QTest::keyClick(preview.LeaveOutUnreadable, Qt::Key_Space);
            QVERIFY(importButton->isEnabled());
            pressImport(preview);
        }));
        QCOMPARE(records(), 1);
    }

    void aFileThatCannotBeReadIsReportedBeforeAnyPreview()
    {
        const QString file = writeFile("empty.csv", "");
        f->prompter.fileNames.enqueue(file);
        QCOMPARE(errorOf([&] { ImportFile(f->prompter, f->clock, nullptr); }), QString("The file is empty."));
        QVERIFY(f->prompter.dialogsShown.isEmpty());
    }
};

QTEST_MAIN(TestImportPreview)
#include "tst_importpreview.moc"
