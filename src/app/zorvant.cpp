// Zorvant Time Tracker: start-up.
#include "app/main.h"
#include "app/singleinstance.h"
#include "common/clock.h"
#include "common/globals.h"
#include "common/prompter.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Prompter::applicationTitle());

    QtPrompter prompter;
    const TSingleInstance guard(QCoreApplication::applicationFilePath());
    if (guard.AnotherInstanceRunning()) {
        ShowAlreadyRunning(prompter);
        return 0;
    }

    // The icon file is looked for in the working folder.
    if (QFile::exists(QStringLiteral("zorvant.ico")))
        QApplication::setWindowIcon(QIcon(QStringLiteral("zorvant.ico")));

    SystemClock clock;
    TMainForm form(prompter, clock, QCoreApplication::applicationDirPath());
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
