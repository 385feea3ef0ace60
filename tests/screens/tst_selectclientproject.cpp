/*
 * Tests the client/project chooser dialog against a fixture database that is reset before each
 * test. It checks the tree the dialog builds (nesting, expansion, order) and its four context-menu
 * actions. It checks the choice Pick returns for clients, projects and sub-projects, and that a
 * client alone is refused when the caller is the timesheet detail form. Dialog interaction runs
 * through scripts queued on the fixture's prompter; each script gets the open dialog, selects a
 * node by its path of captions and triggers the Select action.
 */
#include "common/appfixture.h"
#include "core/messages.h"
#include "screens/selectclientproject.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// Two clients: Acme with a top-level project whose parent is an empty text,
// one whose parent is null, and a sub-project; Bravo without projects.
class TestSelectClientProject : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;

    // Flattens the tree into one line per item, in the iterator's pre-order, indented two spaces
    // per ancestor, with "+" added only when the item is expanded and has children; a childless
    // item never gets "+", even if it is expanded.
    static QStringList tree(const QTreeWidget *tree)
    {
        QStringList lines;
        // The iterator takes a non-const tree, hence the const_cast; the loop only reads.
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
            int depth = 0;
            for (const QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
                ++depth;
            lines << QString(depth * 2, ' ') + (*it)->text(0) + ((*it)->isExpanded() && (*it)->childCount() ? "+" : "");
        }
        return lines;
    }

private slots:
    void init()
    {
        f = new AppFixture;
        // Both tables are emptied before inserting, so each test starts from exactly these two
        // clients and three projects.
        f->exec("DELETE FROM PROJECT");
        f->exec("DELETE FROM CLIENT");
        // Bravo is stored before Acme, yet every expected tree lists Acme first.
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_DEFAULTRATE) VALUES ('{C-B}', 'Bravo', 25)");
        f->exec("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_DEFAULTRATE) VALUES ('{C-A}', 'Acme', 45)");
        // P-1 has an empty-text parent and P-2 a NULL one; both are expected at the top level
        // under the client, while P-1S hangs under P-1.
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME, PR_RATE) "
                "VALUES ('{P-1}', '{C-A}', '', 'Alpha', 40)");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME, PR_RATE) "
                "VALUES ('{P-2}', '{C-A}', NULL, 'Beta', 50)");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME, PR_RATE) "
                "VALUES ('{P-1S}', '{C-A}', '{P-1}', 'Alpha Sub', 60)");
    }

    void cleanup() { delete f; }

    void treeIsBuiltFullyExpanded()
    {
        // With the second argument true the tree shows Alpha Sub under Alpha; with false, Alpha
        // has no children and so shows no "+".
        TSelectClientProjectForm with(f->prompter, true);
        QCOMPARE(with.windowTitle(), QString("Select Client / Project"));
        QCOMPARE(tree(with.ProjectTree),
                 (QStringList{"Acme+", "  Alpha+", "    Alpha Sub", "  Beta", "Bravo"}));
        TSelectClientProjectForm without(f->prompter, false);
        QCOMPARE(tree(without.ProjectTree), (QStringList{"Acme+", "  Alpha", "  Beta", "Bravo"}));

        // The context menu's four entries.
        QVERIFY(with.SelectNode({"Acme", "Alpha"}));
        with.CollapseSelectionAction->trigger();
        // The iterator also walks collapsed items, so Alpha Sub is still listed; only Alpha's "+"
        // disappears.
        QCOMPARE(tree(with.ProjectTree), (QStringList{"Acme+", "  Alpha", "    Alpha Sub", "  Beta", "Bravo"}));
        with.CollapseAllAction->trigger();
        // Only the first line is checked after Collapse All: the client without "+".
        QCOMPARE(tree(with.ProjectTree).first(), QString("Acme"));
        QVERIFY(with.SelectNode({"Acme"}));
        with.ExpandSelectionAction->trigger();
        // Expanding the selected client restores the grandchild's expansion as well, so the whole
        // branch opens, not just one level.
        QCOMPARE(tree(with.ProjectTree),
                 (QStringList{"Acme+", "  Alpha+", "    Alpha Sub", "  Beta", "Bravo"}));
        with.CollapseAllAction->trigger();
        with.ExpandAllAction->trigger();
        QCOMPARE(tree(with.ProjectTree).first(), QString("Acme+"));
    }

    // Projects of several clients stored interleaved, a sub-project stored
    // before a sibling's parent, a parent key with a trailing blank (equal
    // for the database): each under its own parent, in the order stored.
    void projectsStayUnderTheirParents()
    {
        // Gamma gives Bravo a project, so Bravo now shows "+".
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME) VALUES ('{P-3}', '{C-B}', '', 'Gamma')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME) VALUES ('{P-2S}', '{C-A}', '{P-2} ', 'Beta Sub')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME) VALUES ('{P-1T}', '{C-A}', '{P-1}', 'Alpha Two')");
        f->exec("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME) VALUES ('{P-4}', '{C-A} ', NULL, 'Delta')");
        TSelectClientProjectForm with(f->prompter, true);
        // Alpha Sub precedes Alpha Two because both hang under P-1 in the order stored, and Delta
        // comes last among the first client's projects.
        QCOMPARE(tree(with.ProjectTree),
                 (QStringList{"Acme+", "  Alpha+", "    Alpha Sub", "    Alpha Two", "  Beta+", "    Beta Sub",
                              "  Delta", "Bravo+", "  Gamma"}));
    }

    // Each row gives the path to select and the five fields Pick must return. Empty project fields
    // mean a client alone was chosen; the rate is then the client's CL_DEFAULTRATE (45 or 25)
    // rather than a project's PR_RATE.
    void choices_data()
    {
        QTest::addColumn<bool>("subProjects");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("clientKey");
        QTest::addColumn<QString>("clientName");
        QTest::addColumn<QString>("projectKey");
        QTest::addColumn<QString>("projectName");
        QTest::addColumn<double>("rate");
        QTest::newRow("client alone: its default rate")
            << false << QStringList{"Acme"} << "{C-A}" << "Acme" << "" << "" << 45.0;
        QTest::newRow("client without projects")
            << false << QStringList{"Bravo"} << "{C-B}" << "Bravo" << "" << "" << 25.0;
        QTest::newRow("project with an empty parent")
            << false << QStringList{"Acme", "Alpha"} << "{C-A}" << "Acme" << "{P-1}" << "Alpha" << 40.0;
        QTest::newRow("project with a null parent")
            << false << QStringList{"Acme", "Beta"} << "{C-A}" << "Acme" << "{P-2}" << "Beta" << 50.0;
        // Only this row turns sub-projects on, since Alpha Sub appears in the tree only then.
        QTest::newRow("sub-project: the client at the top of its branch")
            << true << QStringList{"Acme", "Alpha", "Alpha Sub"} << "{C-A}" << "Acme" << "{P-1S}"
            << "Alpha Sub" << 60.0;
    }

    void choices()
    {
        QFETCH(bool, subProjects);
        QFETCH(QStringList, path);
        QFETCH(QString, clientKey);
        QFETCH(QString, clientName);
        QFETCH(QString, projectKey);
        QFETCH(QString, projectName);
        QFETCH(double, rate);
        // A QVERIFY failing inside the lambda returns from the lambda only, but still marks the
        // test failed.
        f->prompter.dialogScripts.enqueue([path](QDialog &d) {
            auto &form = static_cast<TSelectClientProjectForm &>(d);
            QVERIFY(form.SelectNode(path));
            form.SelectAction->trigger();
        });
        const auto choice = TSelectClientProjectForm::Pick(f->prompter, subProjects);
        QVERIFY(choice);
        QCOMPARE(choice->ClientKey, clientKey);
        QCOMPARE(choice->ClientName, clientName);
        QCOMPARE(choice->ProjectKey, projectKey);
        QCOMPARE(choice->ProjectName, projectName);
        QCOMPARE(choice->Rate, rate);
        // None of these choices may raise a message.
        QVERIFY(f->prompter.messages.isEmpty());
    }

    void theTimesheetDialogNeedsAProject()
    {
        QWidget caller;
        // The caller's object name alone selects the rule: this name refuses a client without a
        // project.
        caller.setObjectName("TimesheetDetailForm");
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TSelectClientProjectForm &>(d);
            QVERIFY(form.SelectNode({"Acme"}));
            form.SelectAction->trigger();
            // The refused Select leaves the dialog open and stores no client; the second Select,
            // on a sub-project, then closes it.
            QCOMPARE(form.result(), int(FakePrompter::StillOpen));
            QVERIFY(form.SelectedClientKey.isEmpty());
            QVERIFY(form.SelectNode({"Acme", "Alpha", "Alpha Sub"}));
            form.SelectAction->trigger();
        });
        const auto choice = TSelectClientProjectForm::Pick(f->prompter, true, &caller);
        QVERIFY(choice);
        QCOMPARE(choice->ProjectKey, QString("{P-1S}"));
        // Exactly one message, a warning, was shown for the refused choice.
        QCOMPARE(f->prompter.texts(), QStringList{Messages::text(Msg::ClientAloneForTimesheet)});
        QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Warning);

        // Any other caller may take a client alone.
        caller.setObjectName("CustomPrintTimesheetForm");
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TSelectClientProjectForm &>(d);
            // The result is not checked here; a failed selection shows up as the wrong ClientName
            // below.
            form.SelectNode({"Bravo"});
            form.SelectAction->trigger();
        });
        QCOMPARE(TSelectClientProjectForm::Pick(f->prompter, true, &caller)->ClientName, QString("Bravo"));
    }

    void emptyDatabaseAndClosing()
    {
        f->exec("DELETE FROM PROJECT");
        f->exec("DELETE FROM CLIENT");
        f->prompter.dialogScripts.enqueue([](QDialog &d) {
            auto &form = static_cast<TSelectClientProjectForm &>(d);
            QCOMPARE(form.ProjectTree->topLevelItemCount(), 0);
            // With an empty tree, Select has no node to act on, so only Close can end the dialog,
            // and Pick then yields no choice.
            form.SelectAction->trigger(); // nothing chosen: nothing happens
            QCOMPARE(form.result(), int(FakePrompter::StillOpen));
            form.CloseButton->click();
        });
        QVERIFY(!TSelectClientProjectForm::Pick(f->prompter, true));
        QVERIFY(f->prompter.messages.isEmpty());
    }
};

QTEST_MAIN(TestSelectClientProject)
#include "tst_selectclientproject.moc"
