/*
 * Drives the base detail dialog through a cut-down client form, with a fixture that supplies the
 * database, a scripted prompter and a clock. A dialog test queues a script on the prompter before
 * opening the form. The script receives the shown dialog and plays the user's edits and clicks;
 * the outer test then checks the prompter's messages and the rows in the database. The cases cover
 * validation on save, a save the database refuses, an edit that writes only the changed columns,
 * the notes popup editor, and the date-time label and rate edit. Each test gets a fresh fixture
 * from init.
 */
#include "common/appfixture.h"
#include "core/datetimevalue.h"
#include "framework/basedetail.h"
#include "framework/datasource.h"
#include "framework/datetimelabel.h"
#include "framework/dbpositivefloatedit.h"
#include "framework/popupedit.h"
#include "framework/recordbuffer.h"
#include "framework/validators.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

// A client dialog cut down to what the base needs: two required fields and
// a rate.
class TTestClientForm : public TBaseDetailForm
{
public:
    // Every edit is a child of Panel() and bound to a CLIENT column; the rate edit binds through
    // its own SetDataBinding rather than DataSource()->Bind.
    TTestClientForm(Prompter &prompter, Clock &clock) : TBaseDetailForm(prompter, clock)
    {
        setObjectName("TestClientForm");
        Name = new QLineEdit(Panel());
        Name->setObjectName("Name");
        Name->setGeometry(10, 10, 200, 22);
        Contact = new QLineEdit(Panel());
        Contact->setObjectName("Contact");
        Contact->setGeometry(10, 40, 200, 22);
        Rate = new TDBPositiveFloatEdit(Panel());
        Rate->setGeometry(10, 70, 100, 22);
        DataSource()->Bind(Name, "CL_NAME");
        DataSource()->Bind(Contact, "CL_CONTACT");
        Rate->SetDataBinding(DataSource(), "CL_DEFAULTRATE");
        // Validators are added Name first, then Contact; the summary row of
        // failedValidationKeepsTheDialogOpen expects their messages in that order, joined by a
        // line break.
        Validators()->Add(RequiredFieldValidator(Name, "Client name is required."));
        Validators()->Add(RequiredFieldValidator(Contact, "Contact name is required."));
    }
    void InitForm() override
    {
        // The base runs first, so FieldPrefix ends as "CL" whatever the base set.
        TBaseDetailForm::InitForm();
        FieldPrefix = "CL";
    }
    QString GetKeyFieldName() const override { return "CL_PK"; }
    QString GetTableName() const override { return "CLIENT"; }

    QLineEdit *Name, *Contact;
    TDBPositiveFloatEdit *Rate;

protected:
    // After the base's own insert handling, the new row gets a rate of 55.5;
    // failedValidationKeepsTheDialogOpen reads that value back from the saved row.
    void DetailDatasetAfterInsert() override
    {
        TBaseDetailForm::DetailDatasetAfterInsert();
        DetailDataset()->SetValue("CL_DEFAULTRATE", 55.5);
    }
};

class TestBaseDetail : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;

    // Builds a new client form, queues the script and returns what AddRecord reports. The script
    // is queued first so that it is waiting when AddRecord shows the dialog; the cast holds
    // because the dialog shown is the form just created.
    bool add(const std::function<void(TTestClientForm &)> &script)
    {
        auto form = TBaseDetailForm::Create<TTestClientForm>(f->prompter, f->clock);
        f->prompter.dialogScripts.enqueue([script](QDialog &d) { script(static_cast<TTestClientForm &>(d)); });
        return form->AddRecord();
    }

private slots:
    void init() { f = new AppFixture; }
    // The locale is reset to C because dateTimeLabelAndRateEdit sets a British default that would
    // otherwise carry into later tests.
    void cleanup()
    {
        delete f;
        QLocale::setDefault(QLocale::c());
    }

    // With ShowErrorSummary off, a failed save gives one generic Error message; with it on, it
    // gives the validators' own messages, one per line, under an Information icon.
    void failedValidationKeepsTheDialogOpen_data()
    {
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Prompter::Icon>("icon");
        QTest::newRow("short message") << false << "The record cannot be saved as errors exist."
                                       << Prompter::Icon::Error;
        QTest::newRow("summary") << true << "Client name is required.\nContact name is required."
                                 << Prompter::Icon::Information;
    }

    void failedValidationKeepsTheDialogOpen()
    {
        QFETCH(bool, summary);
        QFETCH(QString, message);
        QFETCH(Prompter::Icon, icon);
        // ProgramOptions is global, so the row's choice applies to the whole save path.
        ProgramOptions->ShowErrorSummary = summary;
        const bool saved = add([](TTestClientForm &form) {
            // Both fields are empty, so the first save fails validation: the dialog stays open and
            // each field gets an error icon whose tooltip is its validator's message.
            form.SaveAction()->trigger();
            QCOMPARE(form.result(), FakePrompter::StillOpen);
            QVERIFY(form.Validators()->ErrorProvider()->IconFor(form.Name));
            QCOMPARE(form.Validators()->ErrorProvider()->IconFor(form.Contact)->toolTip(),
                     QString("Contact name is required."));
            // Fixed and saved again: the marks go, the row is written.
            form.Name->setText("Acme");
            // setText does not emit textEdited, so the signal is raised by hand, as a user's
            // typing would raise it.
            emit form.Name->textEdited("Acme");
            form.Contact->setText("Jo");
            emit form.Contact->textEdited("Jo");
            form.SaveAction()->trigger();
            QVERIFY(!form.Validators()->ErrorProvider()->IconFor(form.Name));
        });
        QVERIFY(saved);
        // There is exactly one message because the successful second save adds none.
        QCOMPARE(f->prompter.texts(), QStringList{message});
        QCOMPARE(f->prompter.messages[0].icon, icon);
        QCOMPARE(f->value("SELECT CL_NAME FROM CLIENT WHERE CL_NAME = 'Acme'").toString(), QString("Acme"));
        // The default written at insert reaches the row; the rate edit showed it.
        QCOMPARE(f->value("SELECT CL_DEFAULTRATE FROM CLIENT WHERE CL_NAME = 'Acme'").toDouble(), 55.5);
    }

    void aDatabaseErrorOnSaveKeepsEverythingInPlace()
    {
        // A CHECK constraint that forbids the name Acme makes the database, not the validators,
        // reject the first save.
        f->exec("ALTER TABLE CLIENT ADD CONSTRAINT NO_ACME CHECK (CL_NAME <> 'Acme')");
        const bool saved = add([this](TTestClientForm &form) {
            form.Name->setText("Acme");
            emit form.Name->textEdited("Acme");
            form.Contact->setText("Jo");
            emit form.Contact->textEdited("Jo");
            form.SaveAction()->trigger();
            // The refused save leaves the dialog open with one Error message naming the
            // constraint, and the typed text stays in place so the user can correct it.
            QCOMPARE(form.result(), FakePrompter::StillOpen);
            QCOMPARE(f->prompter.messages.size(), 1);
            QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Error);
            QVERIFY(f->prompter.messages[0].text.contains("NO_ACME"));
            QCOMPARE(form.Name->text(), QString("Acme"));
            form.Name->setText("Acme Ltd");
            emit form.Name->textEdited("Acme Ltd");
            form.SaveAction()->trigger();
        });
        QVERIFY(saved);
        // A single row with contact Jo shows that the refused attempt wrote nothing and the retry
        // wrote once.
        QCOMPARE(f->value("SELECT COUNT(*) FROM CLIENT WHERE CL_CONTACT = 'Jo'").toInt(), 1);
    }

    void editWritesOnlyTheChangedColumns()
    {
        // The row starts with rate 10 and both dates on 1 January 2020 at 08:00.
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_CONTACT, CL_DEFAULTRATE, CL_CREATEDATE, CL_UPDATEDATE) "
                "VALUES ('{C}', 'Acme', 'Jo', 10, '2020-01-01 08:00', '2020-01-01 08:00')");
        auto form = TBaseDetailForm::Create<TTestClientForm>(f->prompter, f->clock);
        f->prompter.dialogScripts.enqueue([this](QDialog &d) {
            auto &form = static_cast<TTestClientForm &>(d);
            // The rate is shown with two decimals in the current locale, for example 10.00 under
            // C.
            QCOMPARE(form.Rate->text(), QLocale().toString(10.0, 'f', 2));
            // Someone else changes the contact meanwhile; only our column goes back.
            f->exec("UPDATE CLIENT SET CL_CONTACT = 'Kim' WHERE CL_PK = '{C}'");
            form.Rate->setText("12.5");
            form.SaveAction()->trigger();
        });
        QVERIFY(form->EditRecord("{C}"));
        QCOMPARE(f->value("SELECT CL_DEFAULTRATE FROM CLIENT WHERE CL_PK = '{C}'").toDouble(), 12.5);
        QCOMPARE(f->value("SELECT CL_CONTACT FROM CLIENT WHERE CL_PK = '{C}'").toString(), QString("Kim"));
        // The update date becomes the fixture clock's time, while the create date keeps its
        // inserted value.
        QCOMPARE(f->value("SELECT CL_UPDATEDATE FROM CLIENT WHERE CL_PK = '{C}'").toDateTime(), f->clock.now());
        QCOMPARE(f->value("SELECT CL_CREATEDATE FROM CLIENT WHERE CL_PK = '{C}'").toDateTime(),
                 QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
    }

    void notesEditor_data()
    {
        // The columns are the text passed in, whether OK is pressed, what the editor shows, and
        // what EditNotes returns. A text of only blanks opens an empty editor, yet cancelling
        // returns the blanks unchanged.
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("returned");
        QTest::newRow("ok returns the edit") << "old" << true << "old" << "old and new";
        QTest::newRow("cancel returns the text") << "old" << false << "old" << "old";
        QTest::newRow("blanks open empty") << "  \t " << false << "" << "  \t ";
    }

    void notesEditor()
    {
        QFETCH(QString, given);
        QFETCH(bool, ok);
        QFETCH(QString, shown);
        QFETCH(QString, returned);
        f->prompter.dialogScripts.enqueue([=](QDialog &d) {
            auto &editor = static_cast<TPopupEditForm &>(d);
            QCOMPARE(editor.windowTitle(), QString("Edit Notes"));
            QCOMPARE(editor.Notes()->toPlainText(), shown);
            editor.Notes()->setPlainText("old and new");
            // Button1 accepts the edit and Button2 cancels, as the row names show.
            editor.findChild<QPushButton *>(ok ? "Button1" : "Button2")->click();
        });
        // "Notes" is the caption; the dialog title becomes "Edit Notes".
        QCOMPARE(EditNotes(f->prompter, "Notes", given), returned);
    }

    void dateTimeLabelAndRateEdit()
    {
        // The British locale gives day/month/year order, so 2 March 2026 shows as 02/03/2026.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        TDateTimeLabel label;
        label.ShowSeconds = false;
        // With seconds hidden, 13:45:59.999 shows as 13:45: the time is cut, not rounded up to
        // 13:46.
        label.SetDateTime(DateTimeValue::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(13, 45, 59, 999))));
        QCOMPARE(label.text(), QString("02/03/2026 13:45"));
        label.DisplayType = TDateTimeLabel::dtTime;
        label.ShowSeconds = true;
        // The stored value is set again so that the changed display type and seconds setting show.
        label.SetDateTime(label.DateTime());
        QCOMPARE(label.text(), QString("13:45:59"));
        label.Clear();
        QCOMPARE(label.text(), QString());

        QWidget window;
        TDBPositiveFloatEdit rate(&window);
        QLineEdit other(&window);
        // This is the base colour before any focus, which the edit must return to.
        const QColor normal = rate.palette().color(QPalette::Base);
        window.show();
        // The window is shown and exposed so that focus can reach its widgets; focus changes
        // arrive as events, hence the QTRY checks.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        rate.setFocus();
        QTRY_COMPARE(rate.palette().color(QPalette::Base), rate.FocusColor);
        other.setFocus();
        QTRY_COMPARE(rate.palette().color(QPalette::Base), normal);
        // An invalid colour turns the focus colouring off, so focusing leaves the normal base
        // colour.
        rate.FocusColor = QColor(); // none
        rate.setFocus();
        QTRY_VERIFY(rate.hasFocus());
        QCOMPARE(rate.palette().color(QPalette::Base), normal);
    }
};

QTEST_MAIN(TestBaseDetail)
#include "tst_basedetail.moc"
