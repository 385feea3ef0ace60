#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Clock;
class Prompter;
class TProgramOptions;

// Copies the whole database to a time-stamped backup file and brings it back
// from one, with the backup tool that lies in the program's folder.
class TBackupRestore
{
public:
    // closeConnection disconnects the program from the database: the engine
    // opens the file for one process only, and the tool is another process.
    TBackupRestore(Prompter &prompter, const Clock &clock, const TProgramOptions &options,
                   std::function<void()> closeConnection);

    // command is the object name of the action that was run, empty for
    // none: none or "BackupAction" backs up, any other restores. The
    // connection is closed first and left closed; the next database access
    // opens it again. Failures throw AppError.
    void BackupOrRestore(const QString &command = QString());

private:
    QString ToolPath() const;     // BaseDir + "gbak"
    // The backup time that a backup file's name starts with, written as the
    // confirmation of a restore shows it. Throws AppError for a name that
    // does not start with a "YYYYMMDDHHMMSS" stamp.
    static QString BackupDateText(const QString &backupFile);
    void Backup();
    void Restore();
    QString stamp() const;
    QString backupFolder() const; // created with its parents when missing
    // Copies the database about to be replaced into the backup folder;
    // returns the copy's path, empty when there was no database.
    QString keepCurrentDatabase();
    // Runs the tool to its end while the window keeps repainting; throws
    // failureText with the tool's own output unless it succeeded.
    void runTool(const QStringList &arguments, const QString &busyText,
                 const QString &failureText);

    Prompter &m_prompter;
    const Clock &m_clock;
    const TProgramOptions &m_options;
    std::function<void()> m_closeConnection;
};
