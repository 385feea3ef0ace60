#include "data/backuprestore.h"

#include "core/apperror.h"
#include "data/backuptooloutput.h"
#include "data/busycursor.h"
#include "core/clock.h"
#include "core/databasepath.h"
#include "core/datetimevalue.h"
#include "core/dbaccount.h"
#include "core/localeformats.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "core/taskprogress.h"
#include "data/data.h"
#include "data/databasecheck.h"
#include "data/schemaupgrade.h"
#include "data/sqlquery.h"
#include "core/durations.h"
#include "settings/optionsclass.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <string>

#include <ibase.h>

namespace {

const QString StampPattern = QStringLiteral("YYYYMMDDHHMMSS");

// The tool signs in with the administrator account of the connection. The
// account goes through the tool's environment, which only this user may
// read, not its command line, which every user of the machine sees.
QProcessEnvironment toolEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), QString::fromLatin1(DatabaseUser).toLower());
    environment.insert(QStringLiteral("ISC_PASSWORD"), QLatin1String(DatabasePassword));
    return environment;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The tool's question for the next file of a backup, which nobody can
// answer (it reads no input): it asks to press return or type a name.
const QRegularExpression VolumePrompt(QStringLiteral("\\s*Press return to reopen that file.*Name:\\s*"),
                                      QRegularExpression::DotMatchesEverythingOption
                                          | QRegularExpression::InvertedGreedinessOption);

// "10 minutes"; a limit below a minute in seconds.
QString durationText(std::chrono::milliseconds span)
{
    const bool minutes = span >= std::chrono::minutes(1);
    const double count = double(span.count()) / (minutes ? 60000.0 : 1000.0);
    QString unit = minutes ? QStringLiteral("minute") : QStringLiteral("second");
    if (count != 1)
        unit += QLatin1Char('s');
    return QStringLiteral("%1 %2").arg(count, 0, 'g', 3).arg(unit);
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
    return m_options.ProgramDir() + QStringLiteral("gbak");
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
    if (backupTo(QDir(backupFolder()).filePath(stamp() + QStringLiteral("_zorvantdb.fbk")),
                 QStringLiteral("Zorvant is backing up the database."),
                 QStringLiteral("The database could not be backed up."), Cancel::Allowed))
        m_prompter.information(QStringLiteral("Database successfully backed up."));
    else
        m_prompter.information(QStringLiteral("The backup was cancelled; no backup file was written."));
}

QString TBackupRestore::BackupBeforeUpgrade(int version)
{
    const QString target = QDir(backupFolder())
                               .filePath(stamp() + QStringLiteral("_zorvantdb_before_upgrade-%1.fbk")
                                                       .arg(version));
    // The upgrade waits for this backup: it runs to its end.
    backupTo(target, QStringLiteral("Zorvant is backing up the database before upgrading it."),
             QStringLiteral("The database could not be backed up before its upgrade.\n"
                            "It was left as it was."),
             Cancel::NotAllowed);
    return target;
}

bool TBackupRestore::backupTo(const QString &target, const QString &busyText,
                              const QString &failureText, Cancel cancel)
{
    // A half-written backup must not be offered for a restore later.
    FileCleanup partial(target);
    if (!runTool({QStringLiteral("-b"), QStringLiteral("-t"), m_options.DatabaseFile(), target},
                 busyText, failureText,
                 QStringLiteral("The backup file could not be written to its end; "
                                "the disk may be full."),
                 cancel))
        return false;
    partial.keep();
    return true;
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

    if (IsServerDatabase(m_options.DatabaseFile()))
        restoreOnServer(backupFile);
    else
        restoreFile(backupFile);
}

void TBackupRestore::restoreFile(const QString &backupFile)
{
    // The backup goes into a file of its own first, so a failing restore
    // leaves the database as it was. One left by a restore that never ended
    // (the program was stopped during it) is of no use.
    const QString failure = QStringLiteral("The database could not be restored.");
    const QString database = m_options.DatabaseFile();
    const QString restored = database + QStringLiteral(".restoring");
    QFile leftover(restored);
    if (leftover.exists() && !leftover.remove())
        throw AppError(QStringLiteral("%1\nThe unfinished restore %2 cannot be removed: %3")
                           .arg(failure, native(restored), leftover.errorString()));
    FileCleanup cleanup(restored);
    if (!runTool({QStringLiteral("-rep"), backupFile, restored},
                 QStringLiteral("Zorvant is restoring the database."), failure,
                 QStringLiteral("The backup file is incomplete."), Cancel::Allowed)) {
        reportRestoreCancelled();
        return;
    }
    checkRestoredDatabase(restored, backupFile, failure);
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
    reportRestored(kept);
}

void TBackupRestore::restoreOnServer(const QString &backupFile)
{
    // The server's files cannot be renamed from here. The backup is first
    // restored into a trial database beside the real one and checked there;
    // only then is the real one replaced, after a backup of it was made.
    const QString failure = QStringLiteral("The database could not be restored.");
    const QString database = m_options.DatabaseFile();
    const QString trial = database + QStringLiteral(".restoring");
    const QString incomplete = QStringLiteral("The backup file is incomplete.");
    {
        const auto dropTrial = qScopeGuard([&] { dropDatabase(trial); });
        if (!runTool({QStringLiteral("-rep"), backupFile, trial},
                     QStringLiteral("Zorvant is restoring the database."), failure, incomplete,
                     Cancel::Allowed)) {
            reportRestoreCancelled();
            return;
        }
        checkRestoredDatabase(trial, backupFile, failure);
    }

    const QString kept =
        QDir(backupFolder()).filePath(stamp() + QStringLiteral("_zorvantdb_before_restore.fbk"));
    if (!backupTo(kept, QStringLiteral("Zorvant is backing up the database before the restore."),
                  QStringLiteral("The database could not be backed up before the restore.\n"
                                 "Nothing was restored."),
                  Cancel::Allowed)) {
        reportRestoreCancelled();
        return;
    }

    // Stopped halfway, this step would leave the database half restored: it
    // has no Cancel.
    m_closeConnection();
    runTool({QStringLiteral("-rep"), backupFile, database},
            QStringLiteral("Zorvant is restoring the database."),
            QStringLiteral("%1\nThe database as it was before the restore is kept in\n%2\n"
                           "The server does not replace a database that another machine is "
                           "still working on.")
                .arg(failure, native(kept)),
            incomplete, Cancel::NotAllowed, AtProgramEnd::Finish);
    reportRestored(kept);
}

void TBackupRestore::reportRestored(const QString &kept)
{
    QString done = QStringLiteral("Database successfully restored.");
    if (!kept.isEmpty())
        done += QStringLiteral("\nThe database as it was before the restore is kept in\n%1")
                    .arg(native(kept));
    m_prompter.information(done);
}

void TBackupRestore::reportRestoreCancelled()
{
    m_prompter.information(
        QStringLiteral("The restore was cancelled; the database was left as it was."));
}

void TBackupRestore::dropDatabase(const QString &path)
{
    const QByteArray name = path.toUtf8();
    const QByteArray user(DatabaseUser), password(DatabasePassword);
    std::string dpb{char(isc_dpb_version1)};
    for (const auto &[tag, value] : {std::pair{isc_dpb_user_name, user},
                                     std::pair{isc_dpb_password, password}}) {
        dpb += char(tag);
        dpb += char(value.size());
        dpb.append(value.constData(), size_t(value.size()));
    }
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    // A trial that was never made is nothing to drop.
    if (isc_attach_database(status, 0, name.constData(), &db, short(dpb.size()), dpb.data()))
        return;
    if (isc_drop_database(status, &db)) {
        ISC_STATUS_ARRAY ignored;
        isc_detach_database(ignored, &db);
    }
}

void TBackupRestore::checkRestoredDatabase(const QString &restored, const QString &backupFile,
                                           const QString &failureText)
{
    QStringList missing;
    try {
        missing = DatabaseCheck::MissingColumns(restored);
    } catch (const AppError &e) {
        throw AppError(QStringLiteral("%1\nThe restored database cannot be read: %2")
                           .arg(failureText, e.message()));
    }
    if (!missing.isEmpty())
        throw AppError(QStringLiteral("%1\n%2 is not a Zorvant database backup.\nIt lacks %3.")
                           .arg(failureText, native(backupFile), DatabaseCheck::ListText(missing)));
    // An older one is upgraded when it is opened; a newer one could not be.
    if (const int version = TSchemaUpgrade::VersionOfFile(restored);
        version > TSchemaUpgrade::CurrentVersion)
        throw AppError(QStringLiteral("%1\n%2 is the backup of a database of a newer version of "
                                      "Zorvant (its tables are of version %3, this program knows "
                                      "them up to version %4).")
                           .arg(failureText, native(backupFile))
                           .arg(version)
                           .arg(TSchemaUpgrade::CurrentVersion));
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

bool TBackupRestore::runTool(const QStringList &arguments, const QString &busyText,
                             const QString &failureText, const QString &volumeEndText,
                             Cancel cancel, AtProgramEnd atEnd)
{
    std::optional<BusyCursor> busy(std::in_place);
    TaskProgress progress(m_prompter, m_clock, busyText, cancel == Cancel::Allowed);
    TBackupToolOutput output;
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // At the end of a backup file that is cut short, or when the disk is
    // full, the tool asks for the next volume and would wait for an answer
    // for ever; with nothing to read it gives up with an error.
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.setProcessEnvironment(toolEnvironment());
    QEventLoop loop;
    QObject::connect(&tool, &QProcess::finished, &loop, &QEventLoop::quit);
    // The tool does not end on a polite request while it waits for a file.
    bool overdue = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &tool, [&] {
        overdue = true;
        tool.kill();
    });
    // The end of the program (the session's end) ends every event loop, this
    // wait's too, while the tool is still at work: its exit status is then
    // no answer yet. The tool is stopped at once, before the program's last
    // steps need the database it holds.
    bool cutShort = false;
    const auto stop = [&] {
        if (tool.state() == QProcess::NotRunning)
            return;
        cutShort = true;
        tool.kill();
        tool.waitForFinished();
    };
    if (atEnd == AtProgramEnd::Stop)
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &tool, stop);
    // The progress window follows what the tool reports, and is looked at
    // also while the tool is silent; Cancel stops the tool.
    bool cancelled = false;
    bool reporting = false; // the window's events may bring more output
    const auto report = [&] {
        if (reporting || tool.state() == QProcess::NotRunning || cancelled || cutShort)
            return;
        const QScopedValueRollback<bool> once(reporting, true);
        if (!progress.update(output.Done(), output.Total(), output.Detail())) {
            cancelled = true;
            tool.kill();
        }
        if (progress.shown())
            busy.reset();
    };
    QObject::connect(&tool, &QProcess::readyRead, &tool, [&] {
        output.Add(tool.readAll());
        report();
    });
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &tool, report);
    tool.start(ToolPath(), TBackupToolOutput::VerboseSwitches() + arguments);
    if (!tool.waitForStarted())
        throw AppError(QStringLiteral("%1\nThe backup tool %2 could not be started: %3")
                           .arg(failureText, native(ToolPath()), tool.errorString()));
    const QDeadlineTimer deadline(m_toolTimeLimit);
    limit.start(m_toolTimeLimit);
    look.start(100);
    // The window repaints meanwhile; clicks wait until the tool is done, but
    // for those on the progress window once it shows, which keeps every
    // other window from input.
    if (tool.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    look.stop();
    if (atEnd == AtProgramEnd::Stop)
        stop();
    else if (tool.state() != QProcess::NotRunning && !tool.waitForFinished(int(deadline.remainingTime()))) {
        overdue = true;
        tool.kill();
        tool.waitForFinished();
    }

    output.Add(tool.readAll());
    QString text = output.Text().trimmed();
    const bool volumeEnd = text.contains(VolumePrompt);
    text.replace(VolumePrompt, QStringLiteral("\n"));
    text = TBackupToolOutput::WithoutReports(text);
    if (cutShort)
        throw AppError(QStringLiteral("%1\nZorvant was ending before the backup tool had finished; "
                                      "the tool was stopped and what it had written removed.")
                           .arg(failureText));
    if (cancelled)
        return false;
    if (overdue)
        throw AppError(
            QStringLiteral("%1\nThe backup tool did not finish within %2 and was stopped.\n%3")
                .arg(failureText, durationText(m_toolTimeLimit), text)
                .trimmed());
    if (tool.exitStatus() != QProcess::NormalExit)
        throw AppError(QStringLiteral("%1\nThe backup tool stopped: %2\n%3")
                           .arg(failureText, tool.errorString(), text));
    if (tool.exitCode() != 0) {
        QString message = failureText + QLatin1Char('\n');
        if (volumeEnd)
            message += volumeEndText + QLatin1Char('\n');
        throw AppError(message + text);
    }
    return true;
}
