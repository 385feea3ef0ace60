/*
 * Drives the category list frame and its detail dialog against a database the fixture sets up for
 * each test. It covers listing, sorting, navigation, adding, editing, cancelling, deleting, a
 * forced backup, export and saved column widths. Rows are inserted with raw SQL, and each frame is
 * built as a child of a host widget. The fake prompter records every message and feeds queued
 * answers, file names and dialog scripts to the code under test. Results are read from the grid
 * model, the frame's SQL text and direct queries.
 */
#include "common/appfixture.h"
#include "data/clientdataset.h"
#include "framework/listgridmodel.h"
#include "framework/navigatorbar.h"
#include "screens/category.h"
#include "screens/listcategories.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

class TestCategories : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    // Parent of every frame openList builds, so deleting it in cleanup also deletes them.
    QWidget *host = nullptr;

    // Builds the category list under host at a fixed size of 600 by 400.
    TListCategoriesFrame *openList()
    {
        auto *frame = TBaseListFrame::Create<TListCategoriesFrame>(f->prompter, f->clock, host);
        frame->resize(600, 400);
        return frame;
    }

    void addCategory(const QString &key, const QString &name)
    {
        // Values are spliced into the SQL as text, so keys and names passed here must hold no
        // single quote; every row is stored active.
        f->exec(QString("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) VALUES ('%1', '%2', 'Y')")
                    .arg(key, name));
    }

    static QStringList names(TListCategoriesFrame *frame)
    {
        QStringList list;
        // Column 0 of each row in display order, so comparisons see the current sort.
        for (int row = 0; row < frame->GridModel->rowCount(); ++row)
            list << frame->GridModel->index(row, 0).data().toString();
        return list;
    }

private slots:
    // A fresh fixture and host for each test function; cleanup deletes the host first, taking its
    // frames with it.
    void init()
    {
        f = new AppFixture;
        host = new QWidget;
    }

    void cleanup()
    {
        delete host;
        delete f;
    }

    void listShowsNamesAndSortsByTitleClicks()
    {
        addCategory("{B}", "Build");
        addCategory("{A}", "Analysis");
        addCategory("{C}", "Coding");
        // Inserted out of name order, the rows must still come back sorted by name.
        TListCategoriesFrame *frame = openList();
        QCOMPARE(frame->GridModel->headerData(0, Qt::Horizontal).toString(), QString("Category"));
        // Visibility is only reported once the host window is shown.
        host->show();
        // Print has no visible tool button yet stays reachable from the pop-up menu, while Export
        // keeps its button.
        QVERIFY(!frame->findChild<QToolButton *>("PrintActionButton")->isVisible());
        QVERIFY(frame->findChild<QToolButton *>("ExportActionButton")->isVisible());
        QVERIFY(frame->PopupMenu1->actions().contains(frame->PrintAction));
        QCOMPARE(names(frame), (QStringList{"Analysis", "Build", "Coding"}));
        // The opening query names no direction; a space stands where one would go.
        QVERIFY(frame->ListSQL.endsWith("ORDER BY CA_NAME \r\n"));
        QCOMPARE(frame->RecordCountLabel->text(), QString("Total No. of Records: 3"));
        QVERIFY(f->prompter.messages.isEmpty());

        // Qt draws its descending order as the up arrow, which reads ascending.
        frame->ListGridTitleClick(0);
        QVERIFY(frame->ListSQL.endsWith("ORDER BY CA_NAME ASC\r\n"));
        QCOMPARE(frame->JvStatusBar1->currentMessage(), QString("SORTED BY Category"));
        QCOMPARE(frame->ListGrid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // A second click on the same title reverses the order, giving Coding, Build, Analysis, and
        // flips the indicator to the up-arrow state.
        frame->ListGridTitleClick(0);
        QCOMPARE(names(frame), (QStringList{"Coding", "Build", "Analysis"}));
        QCOMPARE(frame->ListGrid->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

        // The navigator moves through the rows and shows where it is.
        TNavigatorBar *nav = frame->SMDBAccessNavigator1;
        QCOMPARE(nav->RecordCount()->text(), QString("3"));
        // Last selects row 2 of the 0-based rows while the navigator shows 3, its 1-based number;
        // Prior then drops that to 2.
        nav->LastButton()->click();
        QCOMPARE(frame->ListGrid->currentIndex().row(), 2);
        QCOMPARE(nav->RecordNumber()->value(), 3);
        nav->PriorButton()->click();
        QCOMPARE(nav->RecordNumber()->value(), 2);
        nav->FirstButton()->click();
        QCOMPARE(frame->ListGrid->currentIndex().row(), 0);
    }

    void addEditAndCancelThroughTheDialog()
    {
        TListCategoriesFrame *frame = openList();
        // An empty table leaves the list dataset inactive.
        QCOMPARE(frame->RecordCountLabel->text(), QString("Total No. of Records: 0"));
        QVERIFY(!frame->ListDataset->Active());

        // A new category starts active; unticking stores N; an empty name saves.
        f->clock.set(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0)));
        // The fixture clock is fixed, so stamps can be compared exactly.
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TCategoryDetailForm &>(d);
            QCOMPARE(form.windowTitle(), QString("Add Record"));
            QVERIFY(form.ActiveCheck->isChecked());
            // click() unticks the preset check, which is what stores N.
            form.ActiveCheck->click();
            form.DescriptionEdit->setPlainText("Line one\nLine two");
            form.SaveAction()->trigger();
        });
        frame->NewAction->trigger();
        // Exactly one dialog ran, recorded by its form name.
        QCOMPARE(f->prompter.dialogsShown, QStringList{"CategoryDetailForm"});
        QCOMPARE(f->value("SELECT COUNT(*) FROM CATEGORIES").toInt(), 1);
        QCOMPARE(f->value("SELECT CA_ACTIVE FROM CATEGORIES").toString(), QString("N"));
        QCOMPARE(f->value("SELECT CA_NAME FROM CATEGORIES").toString(), QString(""));
        QCOMPARE(QString::fromUtf8(f->value("SELECT CA_DESCRIPTION FROM CATEGORIES").toByteArray()),
                 QString("Line one\nLine two"));
        const QString key = f->value("SELECT CA_PK FROM CATEGORIES").toString();
        // The key is a braced GUID in upper-case hex, 38 characters in all.
        QVERIFY(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$")
                    .match(key).hasMatch());
        // The create stamp is the fixed clock time.
        QCOMPARE(f->value("SELECT CA_CREATEDATE FROM CATEGORIES").toDateTime(), f->clock.now());
        QCOMPARE(frame->GridModel->rowCount(), 1);

        // Editing: the typed name is saved, only the update stamp moves.
        f->clock.set(QDateTime(QDate(2026, 3, 3), QTime(11, 0, 0)));
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TCategoryDetailForm &>(d);
            QCOMPARE(form.windowTitle(), QString("Edit Record"));
            // The N saved before is read back, so the box opens unticked.
            QVERIFY(!form.ActiveCheck->isChecked());
            // The stored name is empty, so typing leaves exactly Design.
            QTest::keyClicks(form.NameEdit, "Design");
            form.SaveAction()->trigger();
        });
        frame->EditAction->trigger();
        QCOMPARE(f->value("SELECT CA_NAME FROM CATEGORIES").toString(), QString("Design"));
        // The key and the create stamp stay as they were.
        QCOMPARE(f->value("SELECT CA_PK FROM CATEGORIES").toString(), key);
        QCOMPARE(f->value("SELECT CA_CREATEDATE FROM CATEGORIES").toDateTime(),
                 QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0)));
        QCOMPARE(f->value("SELECT CA_UPDATEDATE FROM CATEGORIES").toDateTime(), f->clock.now());
        QCOMPARE(names(frame), QStringList{"Design"});

        // An unchanged row writes nothing, not even the update stamp.
        f->clock.set(QDateTime(QDate(2026, 3, 4), QTime(8, 0, 0)));
        // Saving without touching anything.
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            static_cast<TCategoryDetailForm &>(d).SaveAction()->trigger();
        });
        frame->EditAction->trigger();
        QCOMPARE(f->value("SELECT CA_UPDATEDATE FROM CATEGORIES").toDateTime(),
                 QDateTime(QDate(2026, 3, 3), QTime(11, 0, 0)));

        // Cancel after a change asks; No keeps the typed text; Yes drops it.
        f->prompter.answer({Prompter::Answer::No, Prompter::Answer::Yes});
        // The first Cancel gets No and the dialog stays open with the text intact; the second gets
        // Yes and closes it.
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TCategoryDetailForm &>(d);
            QTest::keyClicks(form.NameEdit, " work");
            form.CancelAction()->trigger();
            QCOMPARE(form.NameEdit->text(), QString("Design work"));
            QCOMPARE(form.result(), FakePrompter::StillOpen);
            form.CancelAction()->trigger();
        });
        frame->EditAction->trigger();
        // The question is asked once per Cancel, so twice.
        QCOMPARE(f->prompter.texts().count("Changes were made to this record. Do you\nwish to cancel the changes?"), 2);
        // The typed " work" was dropped, so the stored name is unchanged.
        QCOMPARE(f->value("SELECT CA_NAME FROM CATEGORIES").toString(), QString("Design"));

        // The preset Active flag counts as a change.
        f->prompter.clear();
        // Messages were cleared first so this check sees only this dialog's question.
        f->prompter.answer({Prompter::Answer::Yes});
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            static_cast<TCategoryDetailForm &>(d).CancelAction()->trigger();
        });
        frame->NewAction->trigger();
        QCOMPARE(f->prompter.texts(), QStringList{"Changes were made to this record. Do you\nwish to cancel the changes?"});
        // Yes discarded the new record, so the count stays 1.
        QCOMPARE(f->value("SELECT COUNT(*) FROM CATEGORIES").toInt(), 1);
    }

    void deletingAskOnceOrTwiceAndNeverWhileTheTimerRuns()
    {
        addCategory("{A}", "Used");
        addCategory("{B}", "Unused");
        // A timesheet pointing at {A} makes Used the category in use.
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CA) VALUES ('{T}', '{A}')");
        TListCategoriesFrame *frame = openList();

        // TimerActive is global, so it is set back to false once the refusal is checked; the
        // refusal comes with no confirmation question.
        TimerActive = true;
        frame->DeleteAction->trigger();
        QCOMPARE(f->prompter.texts(), QStringList{"The project timer is currently active. The delete\n"
                                                   "operation cannot continue. Please make sure the timer\n"
                                                   "is off before deleting any record."});
        QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Warning);
        TimerActive = false;

        // Unused: message 7, then the success message.
        f->prompter.clear();
        // Unused sorts before Used (n before s), so First selects it, and the delete goes through
        // the navigator's button. No answer is queued; the test expects the confirmation to
        // proceed.
        frame->SMDBAccessNavigator1->FirstButton()->click();
        frame->SMDBAccessNavigator1->DeleteButton()->click();
        QCOMPARE(f->prompter.texts(),
                 (QStringList{"The selected record and other associated records\nwill be deleted. Do you wish to proceed?",
                              "The selected record(s) were successfully deleted."}));
        QCOMPARE(names(frame), QStringList{"Used"});

        // Used: message 7, then message 24; No keeps it.
        f->prompter.clear();
        // Yes to the confirmation and No to the in-use warning: two messages, nothing deleted.
        f->prompter.answer({Prompter::Answer::Yes, Prompter::Answer::No});
        frame->DeleteAction->trigger();
        QCOMPARE(f->prompter.texts().size(), 2);
        QCOMPARE(f->prompter.messages[1].text,
                 QString("The selected category is used by at least one timesheet record. Deleting this category\n"
                         "may cause undesirable and erroneous results. Do you still want to continue?"));
        QCOMPARE(f->prompter.messages[1].icon, Prompter::Icon::Warning);
        QCOMPARE(names(frame), QStringList{"Used"});

        f->prompter.clear();
        // With no answers queued both questions pass this time, giving three messages. The
        // category goes but the timesheet still holds {A}, so deleting a category leaves its
        // timesheets' references as they were.
        frame->DeleteAction->trigger();
        QCOMPARE(f->prompter.texts().size(), 3);
        QCOMPARE(f->value("SELECT COUNT(*) FROM CATEGORIES").toInt(), 0);
        QCOMPARE(f->value("SELECT TS_CA FROM TIMESHEET").toString(), QString("{A}"));
        QCOMPARE(frame->RecordCountLabel->text(), QString("Total No. of Records: 0"));
    }

    void aForcedBackupComesBeforeTheDeletion()
    {
        addCategory("{A}", "Old");
        // The test links the executable found on the system path into the fixture folder and
        // expects the backup to run it from there.
        QFile::link(QStandardPaths::findExecutable("gbak"), f->folder.filePath("gbak"));
        // ProgramOptions is global; this flag makes a delete back up the database first.
        ProgramOptions->ForceBackupBeforeDelete = true;
        TListCategoriesFrame *frame = openList();
        frame->DeleteAction->trigger();
        // The backup message sits between confirmation and success, so the backup runs after Yes
        // and before the rows go.
        QCOMPARE(f->prompter.texts(),
                 (QStringList{"The selected record and other associated records\nwill be deleted. Do you wish to proceed?",
                              "Database successfully backed up.",
                              "The selected record(s) were successfully deleted."}));
        // Exactly one backup file matching the pattern lands in the backup subfolder.
        QCOMPARE(QDir(f->folder.filePath("backup")).entryList({"*_zorvantdb.fbk"}).size(), 1);
        QCOMPARE(frame->RecordCountLabel->text(), QString("Total No. of Records: 0"));
    }

    void exportWritesEveryFieldOfTheList()
    {
        addCategory("{A}", "Design & Build");
        TListCategoriesFrame *frame = openList();
        const QString target = f->folder.filePath("categories.txt");
        // The fake prompter hands this path to the save-file request, and the script presses
        // Export in the dialog.
        f->prompter.fileNames.enqueue(target);
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            QCOMPARE(d.windowTitle(), QString("Export List Contents"));
            d.findChild<QPushButton *>("ExportButton")->click();
        });
        frame->ExportAction->trigger();
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Field names as well as values are expected, the ampersand passes through unchanged, and
        // Created: must appear in the text.
        for (const char *expected : {"CA_PK", "CA_NAME", "CA_ACTIVE", "CA_DESCRIPTION", "{A}",
                                     "Design & Build", "Created:"})
            QVERIFY2(text.contains(expected), expected);
    }

    void columnWidthsSurviveReopening()
    {
        addCategory("{A}", "One");
        TListCategoriesFrame *frame = openList();
        frame->ListGrid->setColumnWidth(0, 222);
        // Deleting the frame writes its widths to columnwidths.ini in the fixture folder, keyed by
        // frame section and column index.
        delete frame;
        QSettings ini(f->folder.filePath("columnwidths.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("ListCategoriesFrame/0").toInt(), 222);
        frame = openList();
        QCOMPARE(frame->ListGrid->columnWidth(0), 222);
        delete frame;

        // A section without the column's key gives the first column 16.
        ini.remove("ListCategoriesFrame/0");
        // Key 9 keeps the section present while column 0's key is gone; sync writes the file
        // before the next frame reads it.
        ini.setValue("ListCategoriesFrame/9", 1);
        ini.sync();
        frame = openList();
        QCOMPARE(frame->ListGrid->columnWidth(0), 16);
    }
};

QTEST_MAIN(TestCategories)
#include "tst_categories.moc"
