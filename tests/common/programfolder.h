#pragma once

#include <QString>
#include <QTemporaryDir>

// A program folder of the test's own in a temporary directory: database/
// with a fresh zorvantdb.fdb made from the schema, reports/, and the
// temporary-row scripts and status list. The working folder is left alone;
// call enter() to start "from" the folder.
class ProgramFolder
{
public:
    explicit ProgramFolder(bool withDatabase = true, bool withScripts = true);
    ~ProgramFolder();

    bool isValid() const { return m_valid; }
    QString path() const;            // with a trailing '/'
    QString filePath(const QString &name) const;
    QString databasePath() const;

    void enter();                    // makes the folder the working folder

    // A backup tool "gbak" in the folder that writes its process id into
    // tool.pid and the first bytes of its file (its last argument), then
    // works on for a minute.
    bool addSlowBackupTool() const;
    // True while the process in tool.pid lives.
    bool slowBackupToolRunning() const;

    // A fresh database file at path, copied from one made once per test run.
    static bool makeDatabase(const QString &path);
    // Copies the temporary-row scripts and the status list into folder.
    static void copyScripts(const QString &folder);

private:
    QTemporaryDir m_dir;
    QString m_previousCurrent;
    bool m_valid = false;
};
