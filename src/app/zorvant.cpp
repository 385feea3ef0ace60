// Zorvant Time Tracker: start-up.
#include "app/commandline.h"
#include "app/main.h"
#include "app/singleinstance.h"
#include "app/userfolder.h"
#include "core/apperror.h"
#include "core/clock.h"
#include "framework/qtprompter.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // The command line opens no window: without a display it still runs.
    if (CommandLine::Requested(argc, argv)) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return CommandLine::Run(QCoreApplication::arguments(), QCoreApplication::applicationFilePath(), out,
                                err);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(Prompter::applicationTitle());

    QtPrompter prompter;
    const TSingleInstance guard(QCoreApplication::applicationFilePath());
    if (guard.AnotherInstanceRunning()) {
        ShowAlreadyRunning(prompter);
        return 0;
    }

    // An icon file in the working folder replaces the program's own.
    QIcon icon;
    if (QFile::exists(QStringLiteral("zorvant.ico"))) {
        icon.addFile(QStringLiteral("zorvant.ico"));
    } else {
        icon.addFile(QStringLiteral(":/icons/zorvant-48.png"));
        icon.addFile(QStringLiteral(":/icons/zorvant-128.png"));
    }
    QApplication::setWindowIcon(icon);

    TProgramFolders folders;
    try {
        folders = ChooseProgramFolders(QCoreApplication::applicationDirPath());
    } catch (const AppError &e) {
        showStandardError(prompter, e.message());
        return 1;
    }

    if (folders.PerUser() && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(EngineLockFolder(folders)));

    SystemClock clock;
    TMainForm form(prompter, clock, folders.BaseDir, folders.ProgramDir);
    MainForm = &form;
    prompter.setParent(&form);
    // The session ended while start-up asked something: the event loop
    // would start again with nothing to end it.
    if (form.SessionEnded()) {
        MainForm = nullptr;
        return 0;
    }
    form.show();
    const int result = QApplication::exec();
    MainForm = nullptr;
    return result;
}
