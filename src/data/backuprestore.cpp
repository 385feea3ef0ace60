#include "data/backuprestore.h"

#include "common/apperror.h"
#include "common/busycursor.h"
#include "common/clock.h"
#include "common/datetimevalue.h"
#include "common/dbaccount.h"
#include "common/localeformats.h"
#include "common/messages.h"
#include "common/prompter.h"
#include "data/data.h"
#include "reports/commonhelpers.h"
#include "settings/optionsclass.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <filesystem>

namespace {

const QString StampPattern = QStringLiteral("YYYYMMDDHHMMSS");

// The tool signs in with the administrator account of the connection.
QStringList account()
{
    return {QStringLiteral("-user"), QString::fromLatin1(DatabaseUser).toLower(),
            QStringLiteral("-pas"), QLatin1String(DatabasePassword)};
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Removes a file when the scope ends, unless told to keep it.
class FileCleanup
{
public:
    explicit FileCleanup(QString path) : m_path(std::move(path)) {}
    ~FileCleanup()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    void keep() { m_path.clear(); }

private:
    QString m_path;
};

} // namespace

TBackupRestore::TBackupRestore(Prompter &prompter, const Clock &clock,
                               const TProgramOptions &options,
                               std::function<void()> closeConnection)
    : m_prompter(prompter), m_clock(clock), m_options(options),
      m_closeConnection(std::move(closeConnection))
{
}

QString TBackupRestore::ToolPath() const
{
    return m_options.BaseDir() + QStringLiteral("gbak");
}

QString TBackupRestore::stamp() const
{
    return m_clock.now().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString TBackupRestore::backupFolder() const
{
    const QString folder = m_options.BackupLocation;
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("The backup folder %1 cannot be created.").arg(native(folder)));
    return folder;
}

QString TBackupRestore::BackupDateText(const QString &backupFile)
{
    const QString name = QFileInfo(backupFile).fileName().left(StampPattern.size());
    const QDateTime when = DateTimeValue::toDateTime(ParseStampText(name, StampPattern));
    QString text = when.date().toString(LocaleFormats::shortDateFormat());
    if (when.time() != QTime(0, 0))
        text += QLatin1Char(' ') + when.time().toString(LocaleFormats::longTimeFormat());
    return text;
}

void TBackupRestore::BackupOrRestore(const QString &command)
{
    {
        BusyCursor busy;
        m_closeConnection();
    }
    if (command.isEmpty() || command == QLatin1String("BackupAction"))
        Backup();
    else
        Restore();
}

void TBackupRestore::Backup()
{
    const QString target =
        QDir(backupFolder()).filePath(stamp() + QStringLiteral("_zorvantdb.fbk"));
    // A half-written backup must not be offered for a restore later.
    FileCleanup partial(target);
    runTool(QStringList{QStringLiteral("-b"), QStringLiteral("-t")} + account()
                + QStringList{m_options.DatabaseFile(), target},
            QStringLiteral("Zorvant is backing up the database."),
            QStringLiteral("The database could not be backed up."));
    partial.keep();
    m_prompter.information(QStringLiteral("Database successfully backed up."));
}

void TBackupRestore::Restore()
{
    const QString backupFile =
        m_prompter.openFileName(QStringLiteral("Select Zorvant Database"),
                                m_options.BackupLocation,
                                QStringLiteral("Zorvant Database Backup (*.fbk)"));
    if (backupFile.isEmpty())
        return;
    if (!m_prompter.confirm(Messages::format(Msg::ConfirmRestore, {BackupDateText(backupFile)})))
        return;

    // The backup goes into a file of its own first, so a failing restore
    // leaves the database as it was.
    const QString database = m_options.DatabaseFile();
    const QString restored = database + QStringLiteral(".restoring");
    FileCleanup cleanup(restored);
    runTool(QStringList{QStringLiteral("-rep")} + account() + QStringList{backupFile, restored},
            QStringLiteral("Zorvant is restoring the database."),
            QStringLiteral("The database could not be restored."));
    // A timer tick during the restore may have opened the database again.
    m_closeConnection();
    const QString kept = keepCurrentDatabase();

    std::error_code error;
    std::filesystem::rename(restored.toStdU16String(), database.toStdU16String(), error);
    if (error)
        throw AppError(QStringLiteral("The restored database could not replace %1: %2\n"
                                      "Nothing was restored.")
                           .arg(native(database), QString::fromLocal8Bit(error.message())));
    cleanup.keep();

    QString done = QStringLiteral("Database successfully restored.");
    if (!kept.isEmpty())
        done += QStringLiteral("\nThe database as it was before the restore is kept in\n%1")
                    .arg(native(kept));
    m_prompter.information(done);
}

QString TBackupRestore::keepCurrentDatabase()
{
    const QString database = m_options.DatabaseFile();
    if (!QFile::exists(database))
        return {};
    const QString kept = QDir(backupFolder())
                             .filePath(stamp() + QStringLiteral("_zorvantdb_before_restore.fdb"));
    // An existing copy is never overwritten: QFile::copy refuses.
    QFile source(database);
    if (!source.copy(kept))
        throw AppError(QStringLiteral("The current database could not be kept in %1: %2\n"
                                      "Nothing was restored.")
                           .arg(native(kept), source.errorString()));
    return kept;
}

void TBackupRestore::runTool(const QStringList &arguments, const QString &busyText,
                             const QString &failureText)
{
    const auto notice = m_prompter.busy(busyText);
    BusyCursor busy;
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&tool, &QProcess::finished, &loop, &QEventLoop::quit);
    tool.start(ToolPath(), arguments);
    if (!tool.waitForStarted())
        throw AppError(QStringLiteral("%1\nThe backup tool %2 could not be started: %3")
                           .arg(failureText, native(ToolPath()), tool.errorString()));
    // The window repaints meanwhile; clicks wait until the tool is done.
    if (tool.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QString output = QString::fromLocal8Bit(tool.readAll()).trimmed();
    if (tool.exitStatus() != QProcess::NormalExit)
        throw AppError(QStringLiteral("%1\nThe backup tool stopped: %2\n%3")
                           .arg(failureText, tool.errorString(), output));
    if (tool.exitCode() != 0)
        throw AppError(failureText + QLatin1Char('\n') + output);
}
