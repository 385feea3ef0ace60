// The program for the tests of its end: the real main window (offscreen) on
// the program folder given as the first argument, with the system clock and
// a run in progress on the temporary project. With "interrupted" as the
// second argument, the run is interrupted and the interruption dialog's own
// run is in progress in its event loop. With "asking", start-up shows its
// messages as modal boxes would, waiting in an event loop of their own, and
// "ready" comes with the first one (on a folder without a database, the
// database's error). Writes "ready" once the runs are in progress or the
// question is open, "message: <text>" for every message the program shows
// (answered with its first button), "busy: <text>" for every busy notice,
// and "interruption closed" when the interruption dialog closes. With
// "backup", "exitbackup" or "deletebackup" no run starts: File > Backup, Exit
// with the backup on exit, or the deletion of the category Work with the
// backup before a delete runs, and "ready" comes once the backup tool in the
// program folder has written the first bytes of its file. A line on the
// standard input ends the program as the platform would: "quit" sends the
// application the quit request with which the session manager ends a
// program at logout, "exit" ends the event loop.
#include "app/main.h"
#include "core/clock.h"
#include "common/fakeprompter.h"
#include "data/data.h"
#include "data/sqlquery.h"
#include "settings/optionsclass.h"
#include "timer/interrupt.h"
#include "framework/baselist.h"
#include "timer/projecttimer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTableView>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class EchoPrompter : public FakePrompter
{
public:
    bool modal = false;

    Answer message(const QString &caption, const QString &text, Icon icon, Buttons buttons) override
    {
        say(QStringLiteral("message: ") + text);
        if (modal) {
            if (messages.isEmpty())
                say(QStringLiteral("ready"));
            QEventLoop box;
            box.exec();
        }
        return FakePrompter::message(caption, text, icon, buttons);
    }
    std::unique_ptr<BusyNotice> busy(const QString &text) override
    {
        say(QStringLiteral("busy: ") + text);
        return FakePrompter::busy(text);
    }
    int runDialog(QDialog &dialog) override { return dialog.exec(); }
};

void startTempRun(TProjectTimerFrame *timer)
{
    timer->JvDBLookupCombo1->setCurrentIndex(timer->JvDBLookupCombo1->findText(QStringLiteral("Work")));
    timer->TempTimerAction->trigger();
    if (!timer->TimerRunning())
        say(QStringLiteral("the run did not start"));
}

// Says "ready" once a file in the backup folder has its first bytes.
void announceTheToolAtWork(QObject *owner)
{
    auto *watch = new QTimer(owner);
    QObject::connect(watch, &QTimer::timeout, [watch] {
        const QDir backups(ProgramOptions->BackupLocation);
        for (const QFileInfo &file : backups.entryInfoList(QDir::Files))
            if (file.size() > 0) {
                say(QStringLiteral("ready"));
                watch->stop();
            }
    });
    watch->start(10);
}

// Runs what the mode names with a backup on the way.
void startBackup(TMainForm &form, const QByteArray &mode)
{
    announceTheToolAtWork(&form);
    if (mode == "backup") {
        form.BackupAction->trigger();
    } else if (mode == "exitbackup") {
        form.close();
    } else {
        ProgramOptions->ForceBackupBeforeDelete = true;
        form.OpenListPage(QStringLiteral("Categories"));
        auto *list = form.findChild<TBaseListFrame *>();
        list->ListGrid->setCurrentIndex(list->ListGrid->model()->index(0, 0));
        list->DeleteAction->trigger();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray mode = argc > 2 ? argv[2] : "run";
    QDir::setCurrent(folder);
    EchoPrompter prompter;
    prompter.modal = mode == "asking";
    SystemClock clock;
    TMainForm form(prompter, clock, folder);
    MainForm = &form;
    // As the program's own start does.
    if (form.SessionEnded())
        return 0;
    // The closing sequence would ask and back up; the end of a session must not.
    ProgramOptions->ConfirmExit = true;
    ProgramOptions->BackupOnExit = true;
    form.show();

    TProjectTimerFrame *timer = form.ProjectTimerFrame();
    QTimer::singleShot(0, &form, [&] {
        ExecuteStatement(*dmData, QStringLiteral("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE) "
                                                 "VALUES ('{CA-WORK}', 'Work', 'Y')"));
        dmData->RefreshCategories();
        if (mode.endsWith("backup")) {
            startBackup(form, mode);
            return;
        }
        startTempRun(timer);
        if (mode != "interrupted") {
            say(QStringLiteral("ready"));
            return;
        }
        QTimer::singleShot(0, &form, [&] {
            auto *dialog = timer->findChild<TInterruptForm *>();
            QObject::connect(dialog, &QDialog::finished, [] { say(QStringLiteral("interruption closed")); });
            startTempRun(dialog->TimerFrame());
            say(QStringLiteral("ready"));
        });
        timer->InterruptAction->trigger(); // the dialog's event loop runs until it closes
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[16] = {};
        if (::read(STDIN_FILENO, line, sizeof line - 1) <= 0)
            return;
        if (qstrncmp(line, "quit", 4) == 0) {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
        } else if (qstrncmp(line, "exit", 4) == 0) {
            QCoreApplication::exit(0);
        }
    });
    const int result = QApplication::exec();
    MainForm = nullptr;
    return result;
}
