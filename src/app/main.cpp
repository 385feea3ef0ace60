#include "app/main.h"

#include "common/apperror.h"
#include "common/globals.h"
#include "common/messages.h"
#include "common/prompter.h"
#include "data/data.h"
#include "settings/optionsclass.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

TMainForm::TMainForm(Prompter &prompter, Clock &clock, const QString &baseDir, QWidget *parent)
    : QMainWindow(parent), m_prompter(prompter), m_clock(clock)
{
    setObjectName(QStringLiteral("MainForm"));
    FormCreate(baseDir);
}

TMainForm::~TMainForm()
{
    FreeProgramObjects();
}

void TMainForm::FormCreate(const QString &baseDir)
{
    BuildDurationFormats();

    // After an error in the options file the program goes on with the values
    // read so far; the user has seen the error once.
    ProgramOptions = new TProgramOptions(baseDir);
    guarded(m_prompter, [] { ProgramOptions->Create(); });

    // A database that cannot be opened is reported; the window still opens and
    // every later database operation reports its own error.
    dmData = new TdmData(m_prompter, *ProgramOptions, qApp);
    guarded(m_prompter, [] { dmData->DataModuleCreate(); });

    resize(620, 540);
    setMinimumSize(620, 540);
    if (const QScreen *screen = this->screen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    setWindowTitle(Messages::format(3, {QStringLiteral("5")}));

    SetupForm();
}

void TMainForm::SetupForm()
{
    setCentralWidget(new QWidget(this));
    guarded(m_prompter, [] { dmData->CheckUnclassifiedRecords(); });
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    FreeProgramObjects();
    event->accept();
}

void TMainForm::FreeProgramObjects()
{
    if (dmData)
        guarded(m_prompter, [] { dmData->CloseData(); });
    delete ProgramOptions;
    ProgramOptions = nullptr;
    delete dmData;
    dmData = nullptr;
}
