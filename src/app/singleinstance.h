#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

class Prompter;

// Refuses a second running copy of the program in the user's session. The
// guard is a lock file named after the program file's name in upper case, in
// the user's runtime folder (XDG_RUNTIME_DIR; where there is none, one of the
// user's own in the temporary folder); a copy that died leaves nothing behind
// that blocks the next start.
class TSingleInstance
{
public:
    explicit TSingleInstance(const QString &programFilePath);

    bool AnotherInstanceRunning() const { return m_anotherRunning; }
    QString Name() const { return m_name; }
    QString LockFilePath() const;

    static QString GuardName(const QString &programFilePath);

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    bool m_anotherRunning = false;
};

// The message a second copy shows before it ends.
void ShowAlreadyRunning(Prompter &prompter);
