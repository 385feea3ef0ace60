/*
 * Builds the screens listed in the factory and checks them as assistive tools and keyboard users
 * meet them, each test against a fresh fixture. A factory maps a row name to a new widget, and
 * three data-driven tests use it. One walks the accessibility tree looking for controls without a
 * name. One drives each detail dialog through a queued prompter script to check where focus starts
 * and that Tab runs down the form. One compares each bound line edit's length limit with the
 * lengths the schema declares.
 */
#include "common/appfixture.h"
#include "framework/basedetail.h"
#include "framework/columnchooser.h"
#include "framework/datasource.h"
#include "framework/exportdialog.h"
#include "screens/customtimesheet.h"
#include "screens/idletime.h"
#include "screens/category.h"
#include "screens/client.h"
#include "screens/listcategories.h"
#include "screens/listclients.h"
#include "screens/listprojects.h"
#include "screens/listtimesheets.h"
#include "screens/project.h"
#include "screens/selectclientproject.h"
#include "screens/timesheet.h"
#include "screens/options.h"

#include <QAccessible>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

// Every screen as assistive tools see it: each control that takes input or
// acts has a name, and each text edit takes no more than its column holds.
class TestAccessibility : public QObject
{
    Q_OBJECT

    AppFixture *f = nullptr;

    // Maps a row name to a new, unshown widget; an unknown name gives null, which the QVERIFY in
    // everyControlHasAName reports. Detail dialogs are built through TBaseDetailForm::Create and
    // list frames through TBaseListFrame::Create with no parent, so the returned unique_ptr is
    // their only owner.
    std::unique_ptr<QWidget> screen(const QString &name)
    {
        Prompter &p = f->prompter;
        Clock &c = f->clock;
        if (name == "client dialog")
            return TBaseDetailForm::Create<TClientDetailForm>(p, c);
        if (name == "category dialog")
            return TBaseDetailForm::Create<TCategoryDetailForm>(p, c);
        if (name == "project dialog")
            return TBaseDetailForm::Create<TProjectDetailForm>(p, c);
        if (name == "timesheet dialog")
            return TBaseDetailForm::Create<TTimesheetDetailForm>(p, c);
        if (name == "options")
            return std::make_unique<TOptionsForm>(f->folder.path(), p);
        if (name == "custom report")
            return std::make_unique<TCustomPrintTimesheetForm>(p, c);
        if (name == "picker")
            return std::make_unique<TSelectClientProjectForm>(p, true);
        // A single away span of 30 minutes, ending half an hour before the fixture clock's now.
        if (name == "idle time")
            return std::make_unique<TIdleTimeForm>(
                p, QList<TAwaySpan>{{c.now().addSecs(-3600), c.now().addSecs(-1800)}});
        // A chooser offering one column, Name for CL_NAME.
        if (name == "column chooser")
            return std::make_unique<TColumnChooser>(p, QList<TColumnChooser::Column>{{"Name", "CL_NAME"}});
        if (name == "export dialog")
            return std::make_unique<TExportDialog>();
        if (name == "clients list")
            return std::unique_ptr<QWidget>(TBaseListFrame::Create<TListClientsFrame>(p, c, nullptr));
        if (name == "projects list")
            return std::unique_ptr<QWidget>(TBaseListFrame::Create<TListProjectsFrame>(p, c, nullptr));
        if (name == "timesheets list")
            return std::unique_ptr<QWidget>(TBaseListFrame::Create<TListTimesheetsFrame>(p, c, nullptr));
        if (name == "categories list")
            return std::unique_ptr<QWidget>(TBaseListFrame::Create<TListCategoriesFrame>(p, c, nullptr));
        return nullptr;
    }

    // Controls without a name, as "role object-name".
    static void unnamed(QAccessibleInterface *iface, const QWidget *root, QStringList &found)
    {
        // Only controls in these roles must carry a name; labels, panes and other roles are passed
        // over, though their children are still visited.
        static const QList<QAccessible::Role> named = {
            QAccessible::EditableText, QAccessible::ComboBox, QAccessible::CheckBox,
            QAccessible::RadioButton, QAccessible::PushButton, QAccessible::ButtonMenu,
            QAccessible::ButtonDropDown, QAccessible::Table, QAccessible::List,
            QAccessible::Tree, QAccessible::SpinBox};
        QObject *object = iface->object();
        // Qt's own parts (a combo box's drop-down list, a calendar pop-up)
        // live in windows of their own.
        auto *widget = qobject_cast<QWidget *>(object);
        // Either sign marks a part as Qt's own: an object name starting with qt_, or a widget
        // whose top-level window is not the screen under test.
        const bool internal = (object && object->objectName().startsWith("qt_"))
                              || (widget && widget->window() != root);
        // A name of only spaces counts as missing. The role is written as its enum number, and %2
        // and %3 take object name and class, both left empty when the interface has no object.
        if (!internal && named.contains(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty())
            found << QString("%1 %2 (%3)")
                         .arg(iface->role())
                         .arg(object ? object->objectName() : QString(),
                              object ? object->metaObject()->className() : "");
        // Every child is visited, skipped parts included, so a control nested below one is still
        // judged on its own window.
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface *child = iface->child(i))
                unnamed(child, root, found);
    }

private slots:
    // Each test function gets its own fixture, built before it and destroyed after it.
    void init() { f = new AppFixture; }
    void cleanup() { delete f; }

    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("name");
        // The row names are the factory's keys, so each screen it knows is checked.
        for (const char *name : {"client dialog", "category dialog", "project dialog", "timesheet dialog",
                                 "options", "custom report", "picker", "idle time", "column chooser", "export dialog",
                                 "clients list", "projects list", "timesheets list", "categories list"})
            QTest::newRow(name) << QString(name);
    }

    void everyControlHasAName()
    {
        QFETCH(QString, name);
        const std::unique_ptr<QWidget> widget = screen(name);
        QVERIFY(widget);
        // Shown before the walk so the tree is that of a visible window.
        widget->show();
        QStringList found;
        // The root is passed down so the window check in unnamed can tell pop-ups from the screen
        // itself.
        unnamed(QAccessible::queryAccessibleInterface(widget.get()), widget.get(), found);
        // On failure the message lists every offender, one per line.
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    void detailDialogsOpenOnTheirFirstFieldAndTabDownTheScreen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        // first is the object name focus must land on when the dialog opens.
        QTest::newRow("client dialog") << "client dialog" << "NameEdit";
        QTest::newRow("category dialog") << "category dialog" << "NameEdit";
        QTest::newRow("project dialog") << "project dialog" << "ClientNameEdit";
        QTest::newRow("timesheet dialog") << "timesheet dialog" << "ClientName";
    }

    void detailDialogsOpenOnTheirFirstFieldAndTabDownTheScreen()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        const std::unique_ptr<QWidget> widget = screen(name);
        // Only the four detail-dialog rows reach this test, so the cast to TBaseDetailForm holds.
        auto *form = static_cast<TBaseDetailForm *>(widget.get());
        QStringList order;
        // The queued script receives the dialog that AddRecord shows and ends by rejecting it, so
        // nothing is saved.
        f->prompter.dialogScripts.enqueue([&](QDialog &d) {
            d.show();
            QWidget *start = d.focusWidget();
            QVERIFY(start);
            // When focus sits on an unnamed inner widget, its parent's name is compared instead,
            // as for a composite control.
            const QString startName = start->objectName().isEmpty() ? start->parentWidget()->objectName()
                                                                      : start->objectName();
            QCOMPARE(startName, first);
            // Tab by Tab until Save: each field lies below the one before,
            // or beside it on the same row.
            QPoint previous(-1, -1);
            QWidget *w = start;
            // At most 60 steps, so a focus chain that never reaches Button1 ends the loop and
            // fails the QCOMPARE below instead of hanging.
            for (int steps = 0; steps < 60 && w->objectName() != "Button1"; ++steps) {
                // Each field is placed by its left edge at half height, in dialog coordinates.
                // previous starts at (-1, -1), so the first field passes when it lies below the
                // top. Within 6 pixels counts as one row: a field at y 100 after one at y 96 must
                // lie further right.
                const QPoint at = w->mapTo(&d, QPoint(0, w->height() / 2));
                const bool sameRow = qAbs(at.y() - previous.y()) <= 6;
                QVERIFY2(sameRow ? at.x() > previous.x() : at.y() > previous.y(),
                         qPrintable(w->objectName() + " after " + order.join(", ")));
                order << w->objectName();
                previous = at;
                // Moves as Tab does, skipping hidden, disabled and widgets without tab focus.
                do
                    w = w->nextInFocusChain();
                while (!(w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)));
            }
            QCOMPARE(w->objectName(), QString("Button1"));
            // After Button1 the next tab stop must be Button2.
            do
                w = w->nextInFocusChain();
            while (!(w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)));
            QCOMPARE(w->objectName(), QString("Button2"));
            d.reject();
        });
        form->AddRecord();
        // An empty order means the script never ran, so the dialog never appeared.
        QVERIFY(!order.isEmpty());
    }

    void editsHoldNoMoreThanTheirColumns_data()
    {
        QTest::addColumn<QString>("name");
        // The timesheet dialog binds no plain text edit.
        for (const char *name : {"client dialog", "category dialog", "project dialog"})
            QTest::newRow(name) << QString(name);
    }

    void editsHoldNoMoreThanTheirColumns()
    {
        QFETCH(QString, name);
        // The lengths as the schema declares them.
        QFile schema(QStringLiteral(ZORVANT_SOURCE_DIR "/src/data/schema.sql"));
        // The schema is read from the source directory the build defines.
        QVERIFY(schema.open(QIODevice::ReadOnly));
        QHash<QString, int> lengths;
        // Each match gives a column and its length, e.g. CL_NAME VARCHAR(100) gives CL_NAME with
        // 100. A column name found in more than one table keeps the last length read.
        const QRegularExpression varchar("(\\w+)\\s+VARCHAR\\((\\d+)\\)");
        for (auto it = varchar.globalMatch(QString::fromUtf8(schema.readAll())); it.hasNext();) {
            const auto match = it.next();
            lengths.insert(match.captured(1), match.captured(2).toInt());
        }
        const std::unique_ptr<QWidget> widget = screen(name);
        auto *form = static_cast<TBaseDetailForm *>(widget.get());
        // The dialog is rejected at once; the test then reads the form's bindings, which it
        // expects to outlast AddRecord.
        f->prompter.dialogScripts.enqueue([](QDialog &d) { d.reject(); });
        form->AddRecord();
        int edits = 0;
        for (const auto &[control, field] : form->DataSource()->Bindings()) {
            auto *edit = qobject_cast<QLineEdit *>(control);
            // Bindings to other control types, or to fields with no VARCHAR length, are skipped.
            if (!edit || !lengths.contains(field))
                continue;
            ++edits;
            QVERIFY2(edit->maxLength() == lengths.value(field), qPrintable(field));
        }
        // At least one edit must have been checked, so a form whose bindings all fall through the
        // skip cannot pass unnoticed.
        QVERIFY(edits > 0);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
