#include "app/singleinstance.h"

#include "core/prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

TSingleInstance::TSingleInstance(const QString &programFilePath)
    : m_name(GuardName(programFilePath))
{
    m_lock = std::make_unique<QLockFile>(LockFilePath());
    // Only a live owner counts; the age of the lock does not.
    m_lock->setStaleLockTime(0);
    m_anotherRunning = !m_lock->tryLock(0);
}

QString TSingleInstance::GuardName(const QString &programFilePath)
{
    return QFileInfo(programFilePath).fileName().toUpper();
}

QString TSingleInstance::LockFilePath() const
{
    // The user's runtime folder is the user's own and the same whatever the
    // environment of a copy (without XDG_RUNTIME_DIR, Qt makes one of the
    // user's own in the temporary folder).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(m_name + QStringLiteral(".lock"));
}

void ShowAlreadyRunning(Prompter &prompter)
{
    prompter.message(Prompter::applicationTitle(),
                     QStringLiteral("An instance of Zorvant Time Tracker is already running."),
                     Prompter::Icon::Information, Prompter::Buttons::Ok);
}
