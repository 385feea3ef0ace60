/*
 * Drives the client list frame and the client detail dialog against a fixture database seeded with
 * four clients. Their names mix case, quotes, ampersands, underscores, percent signs and non-ASCII
 * letters. Tests cover the search fields and the SQL they build, Find and Reset, and adding and
 * editing with validation and cancel prompts. They also cover two connections editing one client
 * at once, pasting multi-line text into a one-line field, label buddies and tab order, and
 * cascading deletes that a database trigger can roll back. As in the other screen tests, the fake
 * prompter records messages and plays queued answers and dialog scripts.
 */
#include "common/appfixture.h"
#include "core/messages.h"
#include "framework/dbpositivefloatedit.h"
#include "framework/listgridmodel.h"
#include "framework/validators.h"
#include "screens/client.h"
#include "screens/listclients.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

class TestClients : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;
    // Parent of every frame openList builds; cleanup deletes it before the fixture.
    QWidget *host = nullptr;

    TListClientsFrame *openList()
    {
        auto *frame = TBaseListFrame::Create<TListClientsFrame>(f->prompter, f->clock, host);
        frame->resize(700, 400);
        return frame;
    }

    void addClient(const QString &key, const QString &name, const QString &contact)
    {
        // Named parameters keep quotes and percent signs in names intact; each client gets a
        // default rate of 12.5.
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_CONTACT, CL_DEFAULTRATE) VALUES (:K, :N, :C, 12.5)",
                {{"K", key}, {"N", name}, {"C", contact}});
    }

    static QStringList names(TListClientsFrame *frame)
    {
        QStringList list;
        for (int row = 0; row < frame->GridModel->rowCount(); ++row)
            list << frame->GridModel->index(row, 0).data().toString();
        return list;
    }

    // table is appended after FROM as it stands, so callers may add a WHERE clause.
    int count(const QString &table) { return f->value("SELECT COUNT(*) FROM " + table).toInt(); }

private slots:
    void init()
    {
        f = new AppFixture;
        host = new QWidget;
        // Seeded for every test; the fourth name mixes non-ASCII letters with _ and %.
        addClient("{A}", "ACME", "ZOE");
        addClient("{B}", "O'BRIEN & CO", "AL");
        addClient("{C}", "Acme small", "Bea");
        addClient("{D}", "ÆRØ_50%", "Dan");
    }

    void cleanup()
    {
        delete host;
        delete f;
    }

    void listColumnsAndSearches_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedContact");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("found");
        // Each row types into the two search fields and expects a fragment of the WHERE clause
        // plus the names found. Typed text is upper-cased into the literal and compared through
        // UPPER, an empty field becomes LIKE '%', and a % switches = to LIKE.
        QTest::newRow("empty box: every name that is set")
            << "" << "zoe" << "(CL_NAME LIKE '%')\r\nAND(UPPER(CL_CONTACT) = UPPER('ZOE'))" << QStringList{"ACME"};
        QTest::newRow("plain text: exact but for case")
            << "acme" << "" << "(UPPER(CL_NAME) = UPPER('ACME'))\r\nAND(CL_CONTACT LIKE '%')" << QStringList{"ACME"};
        QTest::newRow("a name stored in small letters")
            << "acme small" << "" << "(UPPER(CL_NAME) = UPPER('ACME SMALL'))" << QStringList{"Acme small"};
        // ac% also finds Acme small, because both sides of the comparison are upper-cased.
        QTest::newRow("a % makes a pattern")
            << "ac%" << "" << "(UPPER(CL_NAME) LIKE UPPER('AC%'))" << QStringList{"ACME", "Acme small"};
        QTest::newRow("quotes are doubled")
            << "o'brien & co" << "" << "(UPPER(CL_NAME) = UPPER('O''BRIEN & CO'))" << QStringList{"O'BRIEN & CO"};
        // _ is a LIKE wildcard too, and ærø upper-cases to ÆRØ in the literal.
        QTest::newRow("underscore and non-ASCII letters")
            << "ærø_50%" << "" << "(UPPER(CL_NAME) LIKE UPPER('ÆRØ_50%'))" << QStringList{"ÆRØ_50%"};
        QTest::newRow("nothing found") << "zzz" << "" << "(UPPER(CL_NAME) = UPPER('ZZZ'))" << QStringList{};
    }

    void listColumnsAndSearches()
    {
        QFETCH(QString, typedName);
        QFETCH(QString, typedContact);
        QFETCH(QString, condition);
        QFETCH(QStringList, found);
        TListClientsFrame *frame = openList();
        // Ten columns, the last headed Email Address.
        QCOMPARE(frame->GridModel->Columns().size(), 10);
        QCOMPARE(frame->GridModel->headerData(9, Qt::Horizontal).toString(), QString("Email Address"));
        QCOMPARE(frame->ListSQL, QString("SELECT * FROM CLIENT\r\nWHERE\r\n(CL_NAME LIKE '%')\r\n"
                                         "AND(CL_CONTACT LIKE '%')\r\nORDER BY CL_NAME \r\n"));
        // TEMP CLIENT is not inserted by init; it is already in the fixture's database. Upper-case
        // names sort ahead of lower-case ones and Æ after the ASCII letters, so ACME precedes Acme
        // small.
        QCOMPARE(names(frame), (QStringList{"ACME", "Acme small", "O'BRIEN & CO", "TEMP CLIENT", "ÆRØ_50%"}));
        QCOMPARE(frame->ClientName->maxLength(), 100);

        QTest::keyClicks(frame->ClientName, typedName);
        QTest::keyClicks(frame->ContactName, typedContact);
        // Enter in a search field is Find.
        frame->ContactName->setFocus();
        // Return from the contact field is expected to run the search.
        QTest::keyClick(frame->ContactName, Qt::Key_Return);
        // No message may appear; on failure the test prints those that did.
        QVERIFY2(f->prompter.messages.isEmpty(), qPrintable(f->prompter.texts().join('\n')));
        // condition is matched as a fragment of ListSQL, not as the whole query.
        QVERIFY(frame->ListSQL.contains(condition));
        QCOMPARE(names(frame), found);
    }

    void findWithoutCriteriaAndReset()
    {
        TListClientsFrame *frame = openList();
        frame->FindAction->trigger();
        // Find with both fields empty reports NoSearchCriterion instead of searching.
        QCOMPARE(f->prompter.texts(), QStringList{Messages::text(Msg::NoSearchCriterion)});
        frame->ClientName->setText("ACME");
        frame->FindAction->trigger();
        QCOMPARE(names(frame), QStringList{"ACME"});
        frame->ResetAction->trigger();
        QVERIFY(frame->ClientName->text().isEmpty());
        // Reset empties the fields and shows all five clients again.
        QCOMPARE(names(frame).size(), 5);
    }

    void newClientDialog()
    {
        // ProgramOptions is global; the new dialog takes its rate from here.
        ProgramOptions->DefaultRate = 35.5;
        TListClientsFrame *frame = openList();
        // Cancel right after opening asks: the default rate is a change.
        f->prompter.answer({Prompter::Answer::Yes});
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TClientDetailForm &>(d);
            QCOMPARE(form.windowTitle(), QString("Add Record"));
            QCOMPARE(form.PageControl1->tabText(0), QString("Client"));
            QCOMPARE(form.PageControl1->tabText(1), QString("Notes"));
            // 35.5 is shown with two decimals as 35.50.
            QCOMPARE(form.DefaultRate->text(), QString("35.50"));
            form.CancelAction()->trigger();
        });
        frame->NewAction->trigger();
        // Yes to the cancel question closes the dialog without saving.
        QCOMPARE(f->prompter.texts(), QStringList{Messages::text(Msg::ConfirmCancelChanges)});

        // Save without a name or a contact: both marks, the summary lists both.
        ProgramOptions->ShowErrorSummary = true;
        f->prompter.clear();
        // Messages were cleared so only this dialog's summary is counted.
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TClientDetailForm &>(d);
            form.SaveAction()->trigger();
            // A failed save leaves the dialog open and marks each empty required edit.
            QCOMPARE(form.result(), int(FakePrompter::StillOpen));
            QVERIFY(form.Validators()->ErrorProvider()->IconFor(form.NameEdit));
            QVERIFY(form.Validators()->ErrorProvider()->IconFor(form.ContactEdit));
            // Every edit takes no more than its column holds.
            QCOMPARE(form.NameEdit->maxLength(), 100);
            QCOMPARE(form.PostCodeEdit->maxLength(), 20);
            // Once these fields are filled, the second save succeeds.
            QTest::keyClicks(form.NameEdit, "Initech Pty Ltd");
            QTest::keyClicks(form.ContactEdit, "Peter Gibbons");
            QTest::keyClicks(form.SuburbEdit, "Austin");
            form.DefaultRate->setText("48.25");
            form.NotesEdit->setPlainText("Pays\nlate");
            form.SaveAction()->trigger();
        });
        frame->NewAction->trigger();
        // The first save's summary is the only message: both errors joined in one text, one per
        // line.
        QCOMPARE(f->prompter.texts(), QStringList{"Client Name must be specified.\nContact Name must be specified."});
        QCOMPARE(f->value("SELECT CL_CONTACT FROM CLIENT WHERE CL_NAME = 'Initech Pty Ltd'").toString(),
                 QString("Peter Gibbons"));
        // The rate is stored as typed, 48.25.
        QCOMPARE(f->value("SELECT CL_DEFAULTRATE FROM CLIENT WHERE CL_NAME = 'Initech Pty Ltd'").toDouble(), 48.25);
        // The notes keep their line break when read back as UTF-8.
        QCOMPARE(QString::fromUtf8(f->value("SELECT CL_NOTES FROM CLIENT WHERE CL_NAME = 'Initech Pty Ltd'")
                                       .toByteArray()),
                 QString("Pays\nlate"));

        // Editing shows the stored rate with two decimals.
        frame->ClientName->setText("ACME");
        frame->FindAction->trigger();
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TClientDetailForm &>(d);
            QCOMPARE(form.windowTitle(), QString("Edit Record"));
            QCOMPARE(form.NameEdit->text(), QString("ACME"));
            // The seeded 12.5 shows as 12.50.
            QCOMPARE(form.DefaultRate->text(), QString("12.50"));
            form.CancelAction()->trigger();
        });
        frame->EditAction->trigger();
    }

    // Another machine changes the client while its dialog is open here. A
    // field both changed, to different values, is asked about with both
    // values; a field only one of them changed keeps that change.
    void aFieldBothMachinesChangedIsAskedAbout_data()
    {
        QTest::addColumn<QString>("theirContact"); // empty: they leave it
        QTest::addColumn<int>("answer");           // -1: no question
        QTest::addColumn<QString>("storedContact");
        QTest::addColumn<QString>("shownContact");
        QTest::addColumn<bool>("saved");
        QTest::newRow("other fields merge") << "" << -1 << "ZOE Mine" << "ZOE Mine" << true;
        QTest::newRow("the same value") << "ZOE Mine" << -1 << "ZOE Mine" << "ZOE Mine" << true;
        QTest::newRow("keep mine") << "Theirs" << int(Prompter::Answer::Yes) << "ZOE Mine"
                                   << "ZOE Mine" << true;
        QTest::newRow("take theirs") << "Theirs" << int(Prompter::Answer::No) << "Theirs" << "Theirs"
                                     << true;
        QTest::newRow("cancel") << "Theirs" << int(Prompter::Answer::Cancel) << "Theirs"
                                << "ZOE Mine" << false;
    }

    void aFieldBothMachinesChangedIsAskedAbout()
    {
        QFETCH(QString, theirContact);
        QFETCH(int, answer);
        QFETCH(QString, storedContact);
        QFETCH(QString, shownContact);
        QFETCH(bool, saved);
        // A second data module opened with the same options stands for the other machine; its
        // writes land while the dialog is open here.
        TdmData other(f->prompter, *ProgramOptions);
        other.DataModuleCreate();
        // An answer is queued only for rows that expect the question; the other rows must ask
        // nothing.
        if (answer >= 0)
            f->prompter.answer({Prompter::Answer(answer)});
        QString shown;
        auto form = TBaseDetailForm::Create<TClientDetailForm>(f->prompter, f->clock);
        f->prompter.dialogScripts.enqueue([&](QDialog &d) {
            auto &form = static_cast<TClientDetailForm &>(d);
            // The phone change is the other side's alone and must survive in every row, cancel
            // included.
            ExecuteStatement(other, "UPDATE CLIENT SET CL_PHONE = '555' WHERE CL_PK = '{A}'");
            if (!theirContact.isEmpty())
                ExecuteStatement(other, "UPDATE CLIENT SET CL_CONTACT = :C WHERE CL_PK = '{A}'",
                                 {{"C", theirContact}});
            // End puts the cursor after the loaded contact, so typing appends " Mine" to it.
            QTest::keyClick(form.ContactEdit, Qt::Key_End);
            QTest::keyClicks(form.ContactEdit, " Mine");
            QTest::keyClicks(form.EmailEdit, "zoe@acme.example");
            form.SaveAction()->trigger();
            // Read after the save, so it shows what the form holds after the merge or the answer.
            shown = form.ContactEdit->text();
        });

        // EditRecord reports whether the record was saved; Cancel to the question gives false.
        QCOMPARE(form->EditRecord("{A}"), saved);

        QCOMPARE(f->prompter.messages.size(), answer >= 0 ? 1 : 0);
        if (answer >= 0) {
            QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Question);
            QCOMPARE(f->prompter.messages[0].buttons, Prompter::Buttons::YesNoCancel);
            const QString text = f->prompter.messages[0].text;
            // The question names the contact with both values and leaves out email, which only
            // this side changed.
            QVERIFY2(text.contains("Contact Name: yours \"ZOE Mine\", theirs \"Theirs\""), qPrintable(text));
            QVERIFY2(!text.contains("mail"), qPrintable(text));
        }
        QCOMPARE(shown, shownContact);
        // On cancel the stored contact is the other side's while the form still shows this side's
        // text; email is stored only when the save went through.
        QCOMPARE(f->value("SELECT CL_CONTACT FROM CLIENT WHERE CL_PK = '{A}'").toString(), storedContact);
        QCOMPARE(f->value("SELECT CL_PHONE FROM CLIENT WHERE CL_PK = '{A}'").toString(), QString("555"));
        QCOMPARE(f->value("SELECT CL_EMAIL FROM CLIENT WHERE CL_PK = '{A}'").toString(),
                 saved ? QString("zoe@acme.example") : QString());
    }

    void oneLineFieldsTakeOneLine()
    {
        TListClientsFrame *frame = openList();
        ProgramOptions->ShowErrorSummary = true;
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TClientDetailForm &>(d);
            form.show();
            // Three spaces count as no name: validation fails and marks the field.
            QTest::keyClicks(form.NameEdit, "   ");
            QTest::keyClicks(form.ContactEdit, "Peter");
            form.SaveAction()->trigger();
            QCOMPARE(form.result(), int(FakePrompter::StillOpen));
            QVERIFY(form.Validators()->ErrorProvider()->IconFor(form.NameEdit));
            // The clipboard holds a leading space, CR LF, a tab and a space plus a trailing LF.
            // Pasting into the one-line edit turns each break or tab into one space, so CR LF
            // gives one space and the ending leaves two trailing spaces.
            QGuiApplication::clipboard()->setText(" Initech\r\nPty\tLtd \n");
            form.NameEdit->setFocus();
            // Ctrl+A selects the three spaces so the paste replaces them.
            QTest::keyClick(form.NameEdit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(form.NameEdit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(form.NameEdit->text(), QString(" Initech Pty Ltd  "));
            // The error mark clears as soon as the edit holds text.
            QVERIFY(!form.Validators()->ErrorProvider()->IconFor(form.NameEdit));
            form.SaveAction()->trigger();
        });
        frame->NewAction->trigger();
        // Only the first save's summary appears, since the contact was already filled.
        QCOMPARE(f->prompter.texts(), QStringList{"Client Name must be specified."});
        // The stored name is trimmed of its outer spaces.
        QCOMPARE(f->value("SELECT COUNT(*) FROM CLIENT WHERE CL_NAME = 'Initech Pty Ltd'").toInt(), 1);
    }

    void labelsNameTheirEdits()
    {
        auto form = TBaseDetailForm::Create<TClientDetailForm>(f->prompter, f->clock);
        for (QLabel *label : form->findChildren<QLabel *>()) {
            // Every label ending in a colon must have a buddy, so it names and focuses its field.
            if (label->text().endsWith(':'))
                QVERIFY2(label->buddy(), qPrintable(label->text()));
        }
        // The tab order follows the rows.
        QList<QWidget *> order;
        // Walks the focus chain from NameEdit, keeping only line edits, until twelve are
        // collected; DefaultRate is among them, being a line edit as well.
        for (QWidget *w = form->NameEdit; order.size() < 12; w = w->nextInFocusChain())
            if (qobject_cast<QLineEdit *>(w))
                order << w;
        QCOMPARE(order, (QList<QWidget *>{form->NameEdit, form->ContactEdit, form->EmailEdit,
                                          form->DefaultRate, form->Address1Edit, form->Address2Edit,
                                          form->SuburbEdit, form->PostCodeEdit, form->StateEdit,
                                          form->PhoneEdit, form->FaxEdit, form->MobileEdit}));
    }

    void deleteTakesProjectsAndRecordsAllOrNothing()
    {
        // Client {A} owns project {P}, its sub-project {PS} and a timesheet on each; client {B}
        // owns {Q} and {T3}, which must survive.
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{P}', '{A}', 'Web')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME) VALUES ('{PS}', '{A}', '{P}', 'Web sub')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_NAME) VALUES ('{Q}', '{B}', 'Other')");
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR) VALUES ('{T1}', '{A}', '{P}')");
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR) VALUES ('{T2}', '{A}', '{PS}')");
        f->exec("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR) VALUES ('{T3}', '{B}', '{Q}')");
        TListClientsFrame *frame = openList();
        // Searching for the name of {A} leaves it as the selected and only row.
        frame->ClientName->setText("ACME");
        frame->FindAction->trigger();

        TimerActive = true;
        frame->DeleteAction->trigger();
        QCOMPARE(f->prompter.texts(), QStringList{Messages::text(Msg::DeleteWhileTimerActive)});
        TimerActive = false;

        // The database refuses one of the three deletions: nothing is deleted.
        f->exec("CREATE EXCEPTION KEEP_PROJECTS 'Projects are kept'");
        // The trigger raises the exception on any project delete, so the client delete fails part
        // way.
        f->exec("CREATE TRIGGER NO_PROJECT_DELETE FOR PROJECT BEFORE DELETE AS "
                "BEGIN EXCEPTION KEEP_PROJECTS; END");
        f->prompter.clear();
        frame->DeleteAction->trigger();
        // Confirmation then an error carrying the exception text; all three tables stay as before,
        // so the deletion is undone as a whole.
        QCOMPARE(f->prompter.messages.size(), 2);
        QCOMPARE(f->prompter.messages[0].text, Messages::text(Msg::ConfirmDelete));
        QCOMPARE(f->prompter.messages[1].icon, Prompter::Icon::Error);
        QVERIFY(f->prompter.messages[1].text.contains("Projects are kept"));
        QCOMPARE(count("TIMESHEET"), 3);
        QCOMPARE(count("PROJECT WHERE PR_CL = '{A}'"), 2);
        QCOMPARE(count("CLIENT WHERE CL_PK = '{A}'"), 1);

        // With the trigger gone the same delete goes through.
        f->exec("DROP TRIGGER NO_PROJECT_DELETE");
        f->prompter.clear();
        frame->DeleteAction->trigger();
        QCOMPARE(f->prompter.texts(), (QStringList{Messages::text(Msg::ConfirmDelete),
                                                   Messages::text(Msg::RecordsDeleted)}));
        QCOMPARE(count("CLIENT WHERE CL_PK = '{A}'"), 0);
        QCOMPARE(count("PROJECT WHERE PR_CL = '{A}'"), 0);
        // LIST joins the remaining keys; only {B}'s timesheet is left, and {B}'s project stays.
        QCOMPARE(f->value("SELECT LIST(TS_PK) FROM TIMESHEET").toString(), QString("{T3}"));
        QCOMPARE(count("PROJECT WHERE PR_CL = '{B}'"), 1);
        // The list still filters on the same name, so it now shows no rows.
        QCOMPARE(frame->RecordCountLabel->text(), QString("Total No. of Records: 0"));
    }
};

QTEST_MAIN(TestClients)
#include "tst_clients.moc"
