/*
 * Tests the options dialog by writing an options file into a temporary folder, opening the dialog
 * through a fake prompter that hands it to a queued script, then checking the file's bytes, the
 * options read back from it, and the messages the prompter recorded. Each test starts in a fresh
 * folder with the prompter's records and scripts cleared and the duration formats rebuilt, and
 * ends with the default locale set back to C. The helper run queues a script before calling
 * Execute, because Execute opens the dialog through the prompter, and returns whether Execute
 * reported the dialog accepted. The data-driven tests pair each _data table with a test that
 * fetches its columns, so the rows read as cases of one rule.
 */
#include "common/fakeprompter.h"
#include "core/durationformats.h"
#include "core/messages.h"
#include "common/programfolder.h"
#include "framework/dbpositivefloatedit.h"
#include "screens/options.h"
#include "settings/optionsclass.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// Every option away from its default; the rate has more decimals than the
// dialog shows, the stored duration matches no preset, the auto stop time
// has seconds, and the address quotes an item that needs no quotes.
const QByteArray EveryOptionSet =
    "<data PropFormat=\"node\">\r\n"
    "  <TProgramOptions>\r\n"
    "    <AutoStop>1</AutoStop>\r\n"
    "    <AutoStopTime>17:30:45.250</AutoStopTime>\r\n"
    "    <BackupLocation>/srv/zorvant backups/</BackupLocation>\r\n"
    "    <BackupOnExit>1</BackupOnExit>\r\n"
    "    <ConfirmExit>1</ConfirmExit>\r\n"
    "    <DataLocation>/srv/data/</DataLocation>\r\n"
    "    <DefaultDuration>00:20:00.000</DefaultDuration>\r\n"
    "    <DefaultRate>1234.567</DefaultRate>\r\n"
    "    <ForceBackupBeforeDelete>1</ForceBackupBeforeDelete>\r\n"
    "    <LoadProjects>ACTIVE</LoadProjects>\r\n"
    "    <ReportLocation>/srv/reports/</ReportLocation>\r\n"
    "    <ShowErrorSummary>1</ShowErrorSummary>\r\n"
    "    <BlankWhenZero>1</BlankWhenZero>\r\n"
    "    <LogoFileName>/srv/logo.jpg</LogoFileName>\r\n"
    "    <CompanyName>Smith &amp; Sons</CompanyName>\r\n"
    "    <AddressLine>&quot;Suite 4&quot;,&quot;Main&quot;</AddressLine>\r\n"
    "    <BottomText>Thank you</BottomText>\r\n"
    "    <IdleMinutes>25</IdleMinutes>\r\n"
    "    <BillingRounding>6 nearest</BillingRounding>\r\n"
    "  </TProgramOptions>\r\n"
    "</data>";

// The dialog reaches the scripts as a QDialog, and this casts it back to the options form; the
// cast is unchecked, so it assumes the dialog handed over is the one Execute opened.
TOptionsForm &optionsForm(QDialog &dialog)
{
    return static_cast<TOptionsForm &>(dialog);
}

} // namespace

class TestOptionsForm : public QObject
{
    Q_OBJECT

private:
    // Replaced in init, so each test starts in an empty folder; the rows marked "no options file
    // yet" depend on this.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept across tests, so init clears both its records and its queued dialog scripts before each
    // one.
    FakePrompter m_prompter;

    // Ends in a slash because both the options object and the file path are built by appending to
    // it.
    QString baseDir() const { return m_dir->path() + QLatin1Char('/'); }
    QString optionsFile() const { return baseDir() + QStringLiteral("zorvant.xml"); }

    QByteArray fileBytes() const
    {
        QFile file(optionsFile());
        // An unopened or missing file gives an empty array rather than a failure, so comparisons
        // simply see no bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QByteArray &bytes)
    {
        QFile file(optionsFile());
        // QVERIFY here returns only from this helper on failure; the calling test goes on running.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // The options as the program reads them from the file.
    TProgramOptions fileOptions() const
    {
        // A fresh object loaded from disk, so the result reflects what Save wrote and not the
        // dialog's own state.
        TProgramOptions options(baseDir());
        options.LoadOptions();
        return options;
    }

    // The XML a default options object writes; the tests expect these bytes wherever only defaults
    // should be on disk.
    QByteArray defaultBytes() const { return TProgramOptions(baseDir()).ToXml(); }

    // Opens the dialog through the prompter with a script that works it.
    bool run(const std::function<void(TOptionsForm &)> &script)
    {
        // Wrapped so the test's script gets the options form and not a bare QDialog.
        m_prompter.dialogScripts.enqueue([script](QDialog &d) { script(optionsForm(d)); });
        return TOptionsForm::Execute(m_prompter, baseDir());
    }

    // Looks for the saved notice among every text the prompter showed, whatever its icon or
    // position.
    bool savedMessageShown() const { return m_prompter.texts().contains(Messages::text(Msg::OptionsSaved)); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompter.clear();
        m_prompter.dialogScripts.clear();
        // Also called again in controlsShowTheOptions after the locale changes, so that test gets
        // formats built under US English.
        BuildDurationFormats();
    }

    // Undoes the US English locale one test sets, so later tests see the same number formats
    // whatever order they run in.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void dialogParts()
    {
        // Checks the layout and accessibility: six tabs with Reports hidden, the first tab
        // current, Save as the default button, a buddy on every label and an accessible name on
        // every button; the failure text names the offending label or button.
        run([](TOptionsForm &form) {
            QCOMPARE(form.objectName(), QStringLiteral("OptionsForm"));
            QCOMPARE(form.windowTitle(), QStringLiteral("Zorvant Options"));
            QCOMPARE(form.PageControl1->currentIndex(), 0);
            QCOMPARE(form.PageControl1->count(), 6);
            QVERIFY(!form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.ReportsSheet)));
            QVERIFY(form.SaveButton->isDefault());
            for (const QLabel *label : form.findChildren<QLabel *>())
                QVERIFY2(label->buddy(), qPrintable(label->text()));
            for (QAbstractButton *button : form.findChildren<QAbstractButton *>()) {
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
                QVERIFY(accessible);
                QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                         qPrintable(button->objectName()));
            }
        });
    }

    void controlsShowTheOptions()
    {
        // Under US English the stored rate 1234.567 shows with a thousands comma and two decimals,
        // as "1,234.57".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        BuildDurationFormats();
        writeFile(EveryOptionSet);
        run([](TOptionsForm &form) {
            for (const QCheckBox *box : {form.ConfirmExit, form.ShowErrorSummary, form.AutoStop,
                                         form.BackupDelete, form.BackupOnExit, form.BlankWhenZero})
                QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
            QCOMPARE(form.Rate->text(), QStringLiteral("1,234.57"));
            // Item 0 is the one checked for a stored ACTIVE; loadProjects checks both items.
            QVERIFY(form.LoadProjectItems[0]->isChecked());
            QCOMPARE(form.BackupLocation->text(), QStringLiteral("/srv/zorvant backups/"));
            // The stored 00:20 matches no preset, so nothing is selected and the text is empty
            // rather than a nearby preset.
            QCOMPARE(form.DefaultDuration->currentIndex(), -1);
            QCOMPARE(form.DefaultDuration->currentText(), QString());
            // The seconds and milliseconds of 17:30:45.250 survive into the time control.
            QCOMPARE(form.AutoStopTime->time(), QTime(17, 30, 45, 250));
            QCOMPARE(form.LogoFileName->text(), QStringLiteral("/srv/logo.jpg"));
            QCOMPARE(form.CompanyNameEdit->text(), QStringLiteral("Smith & Sons"));
            // The stored list of two quoted items becomes one line per item with the quotes
            // removed.
            QCOMPARE(form.AddressLinesEdit->toPlainText(), QStringLiteral("Suite 4\nMain"));
            QCOMPARE(form.PageFooter->text(), QStringLiteral("Thank you"));
            QCOMPARE(form.IdleMinutes->value(), 25);
            // The stored "6 nearest" is split between two combos: the increment and the direction.
            QCOMPARE(form.BillingIncrement->currentText(), QStringLiteral("6 minutes"));
            QCOMPARE(form.BillingDirection->currentText(), QStringLiteral("To the nearest"));
        });
    }

    // The Billing tab by keyboard: the increment, then the direction, which
    // is offered only while there is an increment.
    void billingIncrementIsChosenByKeyboard()
    {
        run([](TOptionsForm &form) {
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.PageControl1->setCurrentWidget(form.BillingSheet);
            QCOMPARE(form.PageControl1->tabText(form.PageControl1->currentIndex()), QStringLiteral("Billing"));
            QCOMPARE(form.BillingIncrement->currentText(), QStringLiteral("None: as worked"));
            QVERIFY(!form.BillingDirection->isEnabled());
            form.BillingIncrement->setFocus();
            // Five Down presses from "None: as worked" land on 15 minutes, which enables the
            // direction.
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(form.BillingIncrement, Qt::Key_Down);
            QCOMPARE(form.BillingIncrement->currentText(), QStringLiteral("15 minutes"));
            QVERIFY(form.BillingDirection->isEnabled());
            // Tab moves focus from the increment straight to the direction, now that it is
            // enabled.
            QTest::keyClick(form.BillingIncrement, Qt::Key_Tab);
            QVERIFY(form.BillingDirection->hasFocus());
            // One Down from the direction's starting item gives the choice saved below as
            // "nearest".
            QTest::keyClick(form.BillingDirection, Qt::Key_Down);
            form.SaveButton->click();
        });
        // The choice is checked twice, as raw file text and as the parsed BillingRounding value.
        QVERIFY2(fileBytes().contains("<BillingRounding>15 nearest</BillingRounding>"), fileBytes().constData());
        QCOMPARE(fileOptions().Billing, (BillingRounding{15, BillingRounding::Direction::Nearest}));
    }

    void idleMinutes_data()
    {
        // Each row gives the file to start from, what is typed over the idle minutes, the reason
        // passed to Execute when idle time can't be read, the value read back after Save, and the
        // element expected in the file.
        QTest::addColumn<QByteArray>("file"); // empty: no options file yet
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("unavailable"); // why the idle time cannot be read
        QTest::addColumn<int>("saved");
        QTest::addColumn<QByteArray>("element"); // as the file holds it; empty for none

        // Nothing is typed; the default 10 is shown and Save leaves the element out of the file.
        QTest::newRow("default shown as 10, kept out of the file") << QByteArray() << "" << "" << 10 << QByteArray();
        QTest::newRow("0 turns it off") << QByteArray() << "0" << "" << 0 << QByteArray("<IdleMinutes>0</IdleMinutes>");
        QTest::newRow("another number") << EveryOptionSet << "45" << "" << 45
                                        << QByteArray("<IdleMinutes>45</IdleMinutes>");
        // Typing the default over a stored 25 removes the element rather than writing 10.
        QTest::newRow("back to the default") << EveryOptionSet << "10" << "" << 10 << QByteArray();
        // With a reason given the spin box is disabled and nothing is typed, so the stored 25 is
        // written back unchanged.
        QTest::newRow("unavailable: shown with the reason, the value kept")
            << EveryOptionSet << "" << "No idle service answers on this desktop." << 25
            << QByteArray("<IdleMinutes>25</IdleMinutes>");
    }

    void idleMinutes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        QFETCH(QString, unavailable);
        if (!file.isEmpty())
            writeFile(file);
        // The script captures the fetched values by reference; Execute is called below, inside
        // this function, before they go out of scope.
        m_prompter.dialogScripts.enqueue([&](QDialog &d) {
            TOptionsForm &form = optionsForm(d);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.PageControl1->setCurrentWidget(form.ProjectTimerSheet);
            QCOMPARE(form.IdleMinutes->isEnabled(), unavailable.isEmpty());
            QCOMPARE(form.IdleUnavailable->isVisible(), !unavailable.isEmpty());
            if (!unavailable.isEmpty())
                QVERIFY2(form.IdleUnavailable->text().contains(unavailable), qPrintable(form.IdleUnavailable->text()));
            if (!typed.isEmpty()) {
                form.IdleMinutes->setFocus();
                // Ctrl+A selects the current value, so the typed text replaces it instead of being
                // appended.
                QTest::keyClick(form.IdleMinutes, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(form.IdleMinutes, typed);
            }
            form.SaveButton->click();
        });
        // Called directly instead of through run, because only this call passes the unavailable
        // reason.
        QVERIFY(TOptionsForm::Execute(m_prompter, baseDir(), nullptr, QString(), unavailable));
        // QTEST compares against the row's "saved" column.
        QTEST(fileOptions().IdleMinutes, "saved");
        QFETCH(QByteArray, element);
        if (element.isEmpty())
            QVERIFY(!fileBytes().contains("IdleMinutes"));
        else
            QVERIFY2(fileBytes().contains(element), fileBytes().constData());
        // The other options' bytes stay as they were.
        if (!file.isEmpty()) {
            // For the "another number" row, this drops "    <IdleMinutes>45</IdleMinutes>\r\n"
            // from the saved bytes and the line with 25 from the original. What is left must match
            // byte for byte, line endings and element order included.
            QByteArray others = fileBytes();
            others.replace(QByteArray("    ") + element + "\r\n", "");
            QByteArray before = file;
            before.replace("    <IdleMinutes>25</IdleMinutes>\r\n", "");
            QCOMPARE(others, before);
        }
    }

    void saveWithoutChangesKeepsTheBytes_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no options file yet

        QTest::newRow("no file: the defaults") << QByteArray();
        QTest::newRow("every option set") << EveryOptionSet;
    }

    void saveWithoutChangesKeepsTheBytes()
    {
        QFETCH(QByteArray, file);
        if (!file.isEmpty())
            writeFile(file);
        // The script clicks Save and changes nothing.
        const bool accepted = run([](TOptionsForm &form) { form.SaveButton->click(); });

        QVERIFY(accepted);
        // With no file the save writes the default XML. With every option set, Save writes back
        // the same bytes, so the extra decimals, the seconds, the unmatched duration and the
        // needless quotes all survive a save.
        QCOMPARE(fileBytes(), file.isEmpty() ? defaultBytes() : file);
        // Exactly one message, the information notice, and no warnings about the odd values.
        QCOMPARE(m_prompter.messages.size(), 1);
        QCOMPARE(m_prompter.messages[0].text, QStringLiteral("Zorvant program options saved."));
        QCOMPARE(m_prompter.messages[0].icon, Prompter::Icon::Information);
    }

    void changesAreSaved()
    {
        writeFile(EveryOptionSet);
        run([](TOptionsForm &form) {
            form.ConfirmExit->setChecked(false);
            form.Rate->setText(QStringLiteral("42.5"));
            form.AutoStopTime->setTime(QTime(19, 15));
            form.PageFooter->setText(QStringLiteral("Due in 30 days"));
            form.SaveButton->click();
        });
        const TProgramOptions options = fileOptions();
        QCOMPARE(options.ConfirmExit, false);
        QCOMPARE(options.DefaultRate, 42.5);
        // The time is stored as a fraction of a day: 19:15 is 19.25 hours, and 19.25 / 24 is about
        // 0.802.
        QCOMPARE(options.AutoStopTime, 19.25 / 24);
        QCOMPARE(options.BottomText, QStringLiteral("Due in 30 days"));
        // A field the script left alone keeps its value from the file.
        QCOMPARE(options.CompanyName, QStringLiteral("Smith & Sons"));
    }

    void loadProjects_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("activeShown");
        QTest::addColumn<int>("choose"); // the item chosen before Save; -1 none
        QTest::addColumn<QString>("saved");

        // Only the exact text ACTIVE checks the active item. Lower case or any other text shows as
        // all and is saved as ALL.
        QTest::newRow("ALL") << "ALL" << false << -1 << "ALL";
        QTest::newRow("ACTIVE") << "ACTIVE" << true << -1 << "ACTIVE";
        QTest::newRow("other text") << "SOME" << false << -1 << "ALL";
        QTest::newRow("lower case") << "active" << false << -1 << "ALL";
        QTest::newRow("ALL, then active chosen") << "ALL" << false << 0 << "ACTIVE";
        QTest::newRow("ACTIVE, then all chosen") << "ACTIVE" << true << 1 << "ALL";
    }

    void loadProjects()
    {
        QFETCH(QString, stored);
        QFETCH(bool, activeShown);
        QFETCH(int, choose);
        QFETCH(QString, saved);

        // Written through the options class before the dialog opens, so the dialog starts from
        // this stored value.
        TProgramOptions options(baseDir());
        options.LoadProjects = stored;
        options.SaveOptions();
        run([&](TOptionsForm &form) {
            QCOMPARE(form.LoadProjectItems[0]->isChecked(), activeShown);
            QCOMPARE(form.LoadProjectItems[1]->isChecked(), !activeShown);
            if (choose >= 0)
                form.LoadProjectItems[choose]->setChecked(true);
            form.SaveButton->click();
        });
        QCOMPARE(fileOptions().LoadProjects, saved);
    }

    void defaultDuration_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("choose"); // empty: nothing chosen
        QTest::addColumn<double>("saved");

        // A day is 1440 minutes, so 1/96 of a day is 15 minutes and 90/1440 is 01:30.
        QTest::newRow("00:15 by default") << 1.0 / 96 << "00:15" << "" << 1.0 / 96;
        QTest::newRow("01:30 chosen") << 1.0 / 96 << "00:15" << "01:30" << 90.0 / 1440;
        // 20 minutes matches no preset, so nothing is shown, yet Save keeps the stored 20 minutes.
        QTest::newRow("00:20 matches none and stays") << 20.0 / 1440 << "" << "" << 20.0 / 1440;
        QTest::newRow("no preset, then 03:00 chosen") << 20.0 / 1440 << "" << "03:00" << 180.0 / 1440;
    }

    // A stored duration that matches no preset once made Save fail and write
    // nothing while the dialog still closed as saved.
    void defaultDuration()
    {
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QFETCH(QString, choose);
        QFETCH(double, saved);

        TProgramOptions options(baseDir());
        options.DefaultDuration = stored;
        options.SaveOptions();
        const bool accepted = run([&](TOptionsForm &form) {
            QCOMPARE(form.DefaultDuration->currentText(), shown);
            if (!choose.isEmpty())
                form.DefaultDuration->setCurrentText(choose);
            // A second change, read back below, proves the file was really written along with the
            // duration.
            form.BackupOnExit->setChecked(true);
            form.SaveButton->click();
        });
        QVERIFY(accepted);
        QVERIFY(savedMessageShown());
        const TProgramOptions read = fileOptions();
        QCOMPARE(read.DefaultDuration, saved);
        QCOMPARE(read.BackupOnExit, true);
    }

    void backupLocation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("browsed"); // the folder the browse dialog answers
        QTest::addColumn<QString>("saved");

        // A trailing slash is added when it is missing. The folder's existence is not checked, and
        // an empty entry stays empty.
        QTest::newRow("without separator") << "/srv/backups" << "" << "/srv/backups/";
        QTest::newRow("with separator") << "/srv/backups/" << "" << "/srv/backups/";
        QTest::newRow("a folder that does not exist") << "/no/such/folder" << "" << "/no/such/folder/";
        QTest::newRow("empty stays empty") << "" << "" << "";
        QTest::newRow("browsed") << "/srv/backups/" << "/media/disk/zorvant" << "/media/disk/zorvant/";
    }

    void backupLocation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, browsed);
        QFETCH(QString, saved);

        // The browse dialog's answer is queued before the dialog opens, so the browse button gets
        // it when clicked.
        if (!browsed.isEmpty())
            m_prompter.fileNames.enqueue(browsed);
        run([&](TOptionsForm &form) {
            form.BackupLocation->setText(typed);
            if (!browsed.isEmpty())
                form.BackupLocationButton->click();
            form.SaveButton->click();
        });
        QCOMPARE(fileOptions().BackupLocation, saved);
        // Nothing is checked at saving: only the saved message is shown.
        QCOMPARE(m_prompter.texts(), QStringList{Messages::text(Msg::OptionsSaved)});
        // Exactly one browse dialog was opened, with this title and the typed text as its starting
        // point.
        if (!browsed.isEmpty())
            QCOMPARE(m_prompter.fileDialogs,
                     QStringList{QStringLiteral("Select Database Backup Location|%1|").arg(typed)});
    }

    void databaseLocation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved"); // empty: refused, the dialog stays open

        // Blanks are trimmed and a trailing slash added. A host, or a host and port, before the
        // colon is kept; an empty entry is refused.
        QTest::newRow("a folder") << "/srv/zorvant" << "/srv/zorvant/";
        QTest::newRow("a server") << "office:/srv/zorvant/" << "office:/srv/zorvant/";
        QTest::newRow("a server and port") << " office/3051:/srv/zorvant " << "office/3051:/srv/zorvant/";
        QTest::newRow("empty") << "" << "";
    }

    void databaseLocation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        // No file has been written, so this is the default location the dialog should show.
        const QString before = TProgramOptions(baseDir()).DataLocation;
        bool stillOpen = false;
        const bool accepted = run([&](TOptionsForm &form) {
            QCOMPARE(form.DatabaseLocation->text(), before);
            form.DatabaseLocation->setText(typed);
            form.SaveButton->click();
            // After Save the result is still not Accepted only when the entry was refused and the
            // dialog stayed open.
            stillOpen = form.result() != QDialog::Accepted;
        });
        QCOMPARE(accepted, !saved.isEmpty());
        QCOMPARE(stillOpen, saved.isEmpty());
        // A refused entry leaves the default location on disk.
        QCOMPARE(fileOptions().DataLocation, saved.isEmpty() ? before : saved);
    }

    void testConnectionSaysWhatItFound()
    {
        // The program folder supplies a database path; "other" is an empty subfolder beside it,
        // used as a location with no database.
        ProgramFolder program;
        QDir(program.path()).mkpath("other");
        const QString database = QDir::toNativeSeparators(program.databasePath());
        run([&](TOptionsForm &form) {
            form.DatabaseLocation->setText(program.path() + "database");
            form.TestConnectionButton->click();
            QCOMPARE(m_prompter.messages.constLast().icon, Prompter::Icon::Information);
            QCOMPARE(m_prompter.messages.constLast().text,
                     QString("Connected to %1.\nIt holds a Zorvant database.").arg(database));

            form.DatabaseLocation->setText(program.path() + "other/");
            form.TestConnectionButton->click();
            // A folder without the database gives an error naming the file it looked for.
            QCOMPARE(m_prompter.messages.constLast().icon, Prompter::Icon::Error);
            QVERIFY2(m_prompter.messages.constLast().text.contains("zorvantdb.fdb"),
                     qPrintable(m_prompter.messages.constLast().text));
            // Blank text gives a message explaining the two accepted forms.
            form.DatabaseLocation->setText("  ");
            form.TestConnectionButton->click();
            QCOMPARE(m_prompter.messages.constLast().text,
                     QString("Enter the folder of the database, or the server and folder as host:/path/."));
            // Testing saves nothing.
            QCOMPARE(form.result(), int(FakePrompter::StillOpen));
        });
        // The file ends with just the default bytes; no location typed during the tests reached
        // it.
        QCOMPARE(fileBytes(), defaultBytes());
    }

    void closingWithoutSave_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QByteArray>("fileAfter"); // empty: the defaults

        // Cancelling after edits leaves the file as written. In the second row the file ends at
        // the defaults even though the dialog was cancelled, so Restore writes the defaults
        // itself.
        QTest::newRow("cancel writes nothing") << false << EveryOptionSet;
        QTest::newRow("restore then cancel leaves the defaults") << true << QByteArray();
    }

    void closingWithoutSave()
    {
        QFETCH(bool, restore);
        QFETCH(QByteArray, fileAfter);

        writeFile(EveryOptionSet);
        const bool accepted = run([&](TOptionsForm &form) {
            // Another tab is chosen first, so the Restore button's return to tab 0 can be seen.
            form.PageControl1->setCurrentIndex(2);
            form.BlankWhenZero->setChecked(false);
            form.BackupLocation->setText(QStringLiteral("/elsewhere"));
            if (restore) {
                form.RestoreButton->click();
                QCOMPARE(form.result(), int(FakePrompter::StillOpen)); // stays open
                QCOMPARE(form.PageControl1->currentIndex(), 0);
                QVERIFY(!form.BlankWhenZero->isChecked());
                QVERIFY(form.LoadProjectItems[1]->isChecked());
                // Restore resets the controls while the dialog stays open: BlankWhenZero
                // unchecked, all projects chosen, the duration back to 00:15.
                QCOMPARE(form.DefaultDuration->currentText(), QStringLiteral("00:15"));
            }
            form.Button2->click();
        });
        QVERIFY(!accepted);
        QCOMPARE(fileBytes(), fileAfter.isEmpty() ? defaultBytes() : fileAfter);
        // Neither cancelling nor restoring shows a message.
        QVERIFY(m_prompter.messages.isEmpty());
    }

    void aFileThatCannotBeWrittenKeepsTheDialogOpen()
    {
        const bool accepted = run([&](TOptionsForm &form) {
            // A folder where the file should be: no writing replaces it.
            QVERIFY(QFile::remove(optionsFile()));
            // A folder now sits at the file's path, so opening it for writing must fail.
            QVERIFY(QDir().mkdir(optionsFile()));
            form.SaveButton->click();
            QCOMPARE(form.result(), int(FakePrompter::StillOpen));
        });
        QVERIFY(!accepted);
        // The failure gives one error and no saved notice, and the dialog stays open.
        QCOMPARE(m_prompter.messages.size(), 1);
        QCOMPARE(m_prompter.messages[0].icon, Prompter::Icon::Error);
        QVERIFY(!savedMessageShown());
    }

    void aBadFileIsShownAndMendedBySave()
    {
        // The value "yes" is not a valid boolean, so reading stops at BackupOnExit.
        writeFile("<data><TProgramOptions><AutoStop>1</AutoStop><BackupOnExit>yes</BackupOnExit>"
                  "</TProgramOptions></data>");
        const bool accepted = run([](TOptionsForm &form) {
            QVERIFY(form.AutoStop->isChecked());
            form.SaveButton->click();
        });
        QVERIFY(accepted);
        // The read error is shown first, then Save reports success.
        QCOMPARE(m_prompter.texts(), (QStringList{QStringLiteral("Invalid boolean value (yes)."),
                                                  Messages::text(Msg::OptionsSaved)}));
        // Read up to the bad value (the missing elements before it reset
        // their options), the defaults after it.
        TProgramOptions expected(baseDir());
        // In the written order, AutoStopTime and BackupLocation sit between AutoStop and
        // BackupOnExit, which is why only these two are reset; every option after them keeps its
        // default.
        expected.AutoStop = true;
        expected.AutoStopTime = 0;
        expected.BackupLocation.clear();
        QCOMPARE(fileBytes(), expected.ToXml());
    }

    void commaText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        // True when join reproduces the text exactly, not just the same items.
        QTest::addColumn<bool>("asWritten"); // the program writes the items so

        QTest::newRow("no items") << "" << QStringList() << true;
        QTest::newRow("plain items") << "Springfield,IL" << QStringList{"Springfield", "IL"} << true;
        QTest::newRow("first line with a blank")
            << "\"12 Main St\",Springfield" << QStringList{"12 Main St", "Springfield"} << true;
        QTest::newRow("comma in an item") << "\"Suite 4, Floor 2\"" << QStringList{"Suite 4, Floor 2"} << true;
        // An unquoted item keeps its inner quote as is (x"y), but join quotes it, so the text
        // differs from the input.
        QTest::newRow("double quotes in an item")
            << "\"The \"\"Old\"\" Mill\",x\"y" << QStringList{"The \"Old\" Mill", "x\"y"} << false;
        // A doubled quote inside quotes reads as one quote, and join writes it back this way.
        QTest::newRow("quote doubled without blanks") << "\"x\"\"y\"" << QStringList{"x\"y"} << true;
        QTest::newRow("empty line kept") << "a,\"\",b" << QStringList{"a", "", "b"} << true;
        QTest::newRow("blanks kept inside quotes") << "\" lead\",\"trail \"" << QStringList{" lead", "trail "}
                                                   << true;
        // Blanks around unquoted items are trimmed, so join's output has no blanks to match the
        // input.
        QTest::newRow("written by hand with blanks")
            << " 12 Main St , Springfield " << QStringList{"12 Main St", "Springfield"} << false;
        // Join quotes only where needed, so the plain item comes back without quotes.
        QTest::newRow("needless quotes") << "\"Main\"" << QStringList{"Main"} << false;
        // An unclosed quote takes the rest of the text, the comma included, as one item.
        QTest::newRow("quote never closed") << "a,\"b, c" << QStringList{"a", "b, c"} << false;
    }

    void commaText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QFETCH(bool, asWritten);

        QCOMPARE(CommaText::split(text), items);
        // Every list survives join then split, even where join's text differs from the input.
        QCOMPARE(CommaText::split(CommaText::join(items)), items);
        if (asWritten)
            QCOMPARE(CommaText::join(items), text);
    }

    void addressLinesGoThroughTheCommaText()
    {
        // Three lines needing a blank, a comma and quotes respectively, so every item is quoted
        // when saved.
        const QString lines = QStringLiteral("12 Main St\nSpringfield, IL\nThe \"Old\" Mill");
        run([&](TOptionsForm &form) {
            // The trailing newline adds no empty item: the read-back below has only three items,
            // and the reopened dialog shows the lines without it.
            form.AddressLinesEdit->setPlainText(lines + QLatin1Char('\n'));
            form.SaveButton->click();
        });
        QCOMPARE(fileOptions().AddressLine,
                 QStringLiteral("\"12 Main St\",\"Springfield, IL\",\"The \"\"Old\"\" Mill\""));
        // Reopening splits the stored text back into the same three lines.
        run([&](TOptionsForm &form) { QCOMPARE(form.AddressLinesEdit->toPlainText(), lines); });
    }
};

QTEST_MAIN(TestOptionsForm)
#include "tst_options.moc"
