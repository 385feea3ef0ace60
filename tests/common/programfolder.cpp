/*
 * Builds a temporary program folder for tests. It holds database and reports subfolders, a copy of
 * a template database created once per test process, and optionally the SQL scripts and status
 * file from the source tree. It records the current directory so that enter() can switch into the
 * folder and the destructor can switch back. A fake backup tool script lets tests watch a
 * long-running backup through the pid file it writes.
 */
#include "common/programfolder.h"

#include "createdatabase.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>

namespace {
QString templateDatabase()
{
    // Static, so CreateDatabase runs once per process and each folder gets a copy; if creation
    // fails, path stays empty and the next call tries again.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty() && dir.isValid()) {
        const QString candidate = dir.filePath(QStringLiteral("template.fdb"));
        QString error;
        if (CreateDatabase::create(candidate, &error))
            path = candidate;
        else
            qWarning("cannot create the template database: %s", qPrintable(error));
    }
    return path;
}
} // namespace

ProgramFolder::ProgramFolder(bool withDatabase, bool withScripts)
{
    // Recorded before any early return, so the destructor restores it even when the temporary
    // folder could not be made.
    m_previousCurrent = QDir::currentPath();
    if (!m_dir.isValid())
        return;
    QDir root(m_dir.path());
    m_valid = root.mkpath(QStringLiteral("database")) && root.mkpath(QStringLiteral("reports"));
    // m_valid can only turn false here; a failed database copy does not remove the subfolders
    // already made.
    if (withDatabase)
        m_valid = m_valid && makeDatabase(databasePath());
    if (withScripts)
        copyScripts(m_dir.path());
}

ProgramFolder::~ProgramFolder()
{
    QDir::setCurrent(m_previousCurrent);
}

QString ProgramFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString ProgramFolder::filePath(const QString &name) const
{
    return path() + name;
}

QString ProgramFolder::databasePath() const
{
    return filePath(QStringLiteral("database/zorvantdb.fdb"));
}

void ProgramFolder::enter()
{
    QDir::setCurrent(m_dir.path());
}

bool ProgramFolder::addSlowBackupTool() const
{
    QFile tool(filePath(QStringLiteral("gbak")));
    if (!tool.open(QIODevice::WriteOnly))
        return false;
    // The script finds its last argument (the output file), records its own pid, writes a partial
    // file there and then execs sleep 60. Because exec keeps the pid, the recorded pid is the
    // sleeping process that a test can check.
    tool.write("#!/bin/sh\n"
               "for last; do :; done\n"
               "echo $$ > \"" + QFile::encodeName(filePath(QStringLiteral("tool.pid"))) + "\"\n"
               "printf unfinished > \"$last\"\n"
               "exec sleep 60\n");
    tool.close();
    return tool.setPermissions(tool.permissions() | QFile::ExeOwner);
}

bool ProgramFolder::slowBackupToolRunning() const
{
    QFile pid(filePath(QStringLiteral("tool.pid")));
    // Signal 0 only tests whether the process exists; a missing pid file reads as not running.
    return pid.open(QIODevice::ReadOnly) && ::kill(pid_t(pid.readAll().trimmed().toInt()), 0) == 0;
}

bool ProgramFolder::makeDatabase(const QString &path)
{
    const QString source = templateDatabase();
    if (source.isEmpty())
        return false;
    // Removes any earlier file first, since QFile::copy does not overwrite an existing target.
    QFile::remove(path);
    return QFile::copy(source, path)
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void ProgramFolder::copyScripts(const QString &folder)
{
    const QString source = QStringLiteral(ZORVANT_SOURCE_DIR);
    const QStringList files = {source + QStringLiteral("/src/data/TEMPCLIENT.SQL"),
                               source + QStringLiteral("/src/data/TEMPPROJECT.SQL"),
                               source + QStringLiteral("/resources/status.txt")};
    for (const QString &file : files) {
        const QString target = QDir(folder).filePath(QFileInfo(file).fileName());
        // Removed first for the same reason: QFile::copy will not replace a file that is already
        // there.
        QFile::remove(target);
        QFile::copy(file, target);
    }
}
