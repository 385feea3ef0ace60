#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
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

    // Backs the database up before its tables are upgraded from version,
    // without closing the connection (for a server's database, which the
    // tool reaches through the server); returns the backup's path.
    QString BackupBeforeUpgrade(int version);

    // How long the tool may run before it is stopped and the backup or
    // restore reported as failed. A backup or restore of 100 000 records
    // takes a second or two on a desktop; the limit leaves room for slow
    // disks and network folders and only ends a tool that is stuck.
    static constexpr std::chrono::milliseconds DefaultToolTimeLimit = std::chrono::minutes(10);
    void SetToolTimeLimit(std::chrono::milliseconds limit) { m_toolTimeLimit = limit; }

private:
    QString ToolPath() const;     // the program folder + "gbak"
    // The backup time that a backup file's name starts with, written as the
    // confirmation of a restore shows it. Throws AppError for a name that
    // does not start with a "YYYYMMDDHHMMSS" stamp.
    static QString BackupDateText(const QString &backupFile);
    // Whether the user may stop a step with the progress window's Cancel.
    enum class Cancel { Allowed, NotAllowed };
    void Backup();
    // Runs the tool to back the database up into target; false, with no
    // file written, when the user cancelled.
    bool backupTo(const QString &target, const QString &busyText, const QString &failureText,
                  Cancel cancel);
    void Restore();
    // A database file: the backup is restored beside it and, once checked,
    // takes its place; the former file is kept as a copy.
    void restoreFile(const QString &backupFile);
    // A server's database: checked in a trial database on the server first,
    // then the database itself is backed up and restored over.
    void restoreOnServer(const QString &backupFile);
    void reportRestored(const QString &kept);
    void reportRestoreCancelled();
    // Drops the database at path; nothing happens when it cannot be opened.
    static void dropDatabase(const QString &path);
    QString stamp() const;
    QString backupFolder() const; // created with its parents when missing
    // Copies the database about to be replaced into the backup folder;
    // returns the copy's path, empty when there was no database.
    QString keepCurrentDatabase();
    // Opens the restored file with a connection of its own, closed again
    // before returning; throws failureText unless it holds every table and
    // column of RequiredColumns.
    static void checkRestoredDatabase(const QString &restored, const QString &backupFile,
                                      const QString &failureText);
    // What becomes of a tool still at work when the program ends: stopped,
    // or (replacing a server's database, which a stop would leave half
    // restored) waited for without the window, up to the time limit.
    enum class AtProgramEnd { Stop, Finish };
    // Runs the tool to its end while the window keeps repainting, with no
    // input to read, and stops it after the time limit; a task of more than
    // half a second shows its progress, from what the tool reports, in a
    // window saying busyText. Returns false when the user cancelled (the
    // tool is stopped then; what it wrote is the caller's to remove).
    // Throws failureText with the tool's own messages unless it succeeded,
    // also when it was stopped because the program ends; volumeEndText says
    // what it means when the tool ran out of room or data in its file.
    bool runTool(const QStringList &arguments, const QString &busyText,
                 const QString &failureText, const QString &volumeEndText, Cancel cancel,
                 AtProgramEnd atEnd = AtProgramEnd::Stop);

    Prompter &m_prompter;
    const Clock &m_clock;
    const TProgramOptions &m_options;
    std::function<void()> m_closeConnection;
    std::chrono::milliseconds m_toolTimeLimit = DefaultToolTimeLimit;
};
