/*
 * Turns a run journal into a JSON object and back, checks every field when reading, and keeps each
 * journal's lock as a separate ".lock" file beside it. toJson and fromJson map an Entry to that
 * object. Write and Read add the file handling, and Read throws AppError for any file it cannot
 * trust. Locks use the operating system's exclusive, non-blocking flock. A Lock keeps its
 * descriptor open for as long as it lives, while RemoveFile and InUse only take the lock for a
 * moment to see whether anyone holds it.
 */
#include "timer/runjournal.h"

#include "core/apperror.h"
#include "core/wholefile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace RunJournal {

namespace {
// fromJson refuses any object whose "format" is not exactly this text.
const QString Format = QStringLiteral("zorvant-timer-run/1");
const QString Prefix = QStringLiteral("timerrun-");
const QString Suffix = QStringLiteral(".json");

QString momentText(const QDateTime &moment)
{
    if (!moment.isValid())
        return QString();
    // Fixing the offset to the one the moment already has leaves the instant unchanged but makes
    // the written text carry it, so a moment in the repeated autumn hour reads back as the same
    // instant.
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// The moment in local time; an empty text is no moment, anything else must
// be one.
QDateTime moment(const QJsonObject &object, const QString &name, bool required)
{
    const QString text = object.value(name).toString();
    // An empty optional field is no moment. An empty required field goes on, fails to parse and
    // throws.
    if (text.isEmpty() && !required)
        return QDateTime();
    const QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid())
        throw AppError(QStringLiteral("\"%1\" holds no date and time.").arg(name));
    // The parse honours the written offset, and the result is then moved to this machine's local
    // time.
    return value.toLocalTime();
}

QString text(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    // A missing field and a field of any other type both throw, but an empty string is accepted.
    if (!value.isString())
        throw AppError(QStringLiteral("\"%1\" is missing.").arg(name));
    return value.toString();
}

// Pauses and interruptions lie within one run, which lasts less than a day
// (a summer time change adds an hour): a larger number is damage.
constexpr double MaxRunMsecs = 25.0 * 60 * 60 * 1000;

qint64 msecs(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    // Written as a negated range so that anything outside 0…90,000,000 ms (25 hours) throws, for
    // example 90,000,001. Fractions are cut off by the cast.
    if (!value.isDouble() || !(value.toDouble() >= 0 && value.toDouble() <= MaxRunMsecs))
        throw AppError(QStringLiteral("\"%1\" holds no number of milliseconds that a run can have.").arg(name));
    return qint64(value.toDouble());
}

QJsonArray awayJson(const QList<TAwaySpan> &spans)
{
    QJsonArray array;
    for (const TAwaySpan &span : spans)
        array.append(QJsonObject{
            {QStringLiteral("begin"), momentText(span.begin)},
            {QStringLiteral("end"), momentText(span.end)},
            {QStringLiteral("pausedMsecs"), double(span.pausedMsecs)},
            {QStringLiteral("interruptedMsecs"), double(span.interruptedMsecs)},
        });
    return array;
}

QList<TAwaySpan> awayFromJson(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("away"));
    // toJson leaves "away" out when there are no spans, so its absence means none. Only a present
    // non-array is damage.
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        throw AppError(QStringLiteral("\"away\" holds no list of times away."));
    QList<TAwaySpan> spans;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isObject())
            throw AppError(QStringLiteral("\"away\" holds no list of times away."));
        const QJsonObject span = item.toObject();
        // A span's begin is required, but its end may be empty while the user is still away.
        spans.append({moment(span, QStringLiteral("begin"), true), moment(span, QStringLiteral("end"), false),
                      msecs(span, QStringLiteral("pausedMsecs")), msecs(span, QStringLiteral("interruptedMsecs"))});
    }
    return spans;
}

QJsonObject toJson(const Entry &entry)
{
    const TRunRecord &r = entry.record;
    // The run's saved state supplies every time field, so an open pause or interruption is written
    // with its start.
    const TTimerRun::State s = entry.run.SavedState();
    QJsonObject object{
        {QStringLiteral("format"), Format},
        {QStringLiteral("key"), r.key},
        {QStringLiteral("projectKey"), r.projectKey},
        {QStringLiteral("projectName"), r.projectName},
        {QStringLiteral("clientKey"), r.clientKey},
        {QStringLiteral("categoryKey"), r.categoryKey},
        {QStringLiteral("rate"), r.rate},
        {QStringLiteral("billable"), r.billable},
        {QStringLiteral("notes"), r.notes},
        {QStringLiteral("start"), momentText(s.start)},
        {QStringLiteral("pauseStart"), momentText(s.pauseStart)},
        {QStringLiteral("pausedMsecs"), double(s.pausedMsecs)},
        {QStringLiteral("interruptionStart"), momentText(s.interruptionStart)},
        {QStringLiteral("interruptedMsecs"), double(s.interruptedMsecs)},
        {QStringLiteral("end"), momentText(s.inProgress ? QDateTime() : s.end)},
        {QStringLiteral("heartbeat"), momentText(entry.heartbeat)},
    };
    if (!entry.away.isEmpty())
        object.insert(QStringLiteral("away"), awayJson(entry.away));
    return object;
}

Entry fromJson(const QJsonObject &object)
{
    if (object.value(QStringLiteral("format")).toString() != Format)
        throw AppError(QStringLiteral("It is no timer run journal of this program."));
    Entry entry;
    TRunRecord &r = entry.record;
    r.key = text(object, QStringLiteral("key"));
    // The key must parse as a UUID, since FilePath builds the file name from that parsed form.
    if (QUuid::fromString(r.key).isNull())
        throw AppError(QStringLiteral("\"key\" holds no record key."));
    r.projectKey = text(object, QStringLiteral("projectKey"));
    r.projectName = text(object, QStringLiteral("projectName"));
    r.clientKey = text(object, QStringLiteral("clientKey"));
    r.categoryKey = text(object, QStringLiteral("categoryKey"));
    if (!object.value(QStringLiteral("rate")).isDouble() || !object.value(QStringLiteral("billable")).isBool())
        throw AppError(QStringLiteral("\"rate\" or \"billable\" is missing."));
    r.rate = object.value(QStringLiteral("rate")).toDouble();
    r.billable = object.value(QStringLiteral("billable")).toBool();
    r.notes = text(object, QStringLiteral("notes"));

    TTimerRun::State s;
    s.start = moment(object, QStringLiteral("start"), true);
    s.pauseStart = moment(object, QStringLiteral("pauseStart"), false);
    s.pausedMsecs = msecs(object, QStringLiteral("pausedMsecs"));
    s.interruptionStart = moment(object, QStringLiteral("interruptionStart"), false);
    s.interruptedMsecs = msecs(object, QStringLiteral("interruptedMsecs"));
    s.end = moment(object, QStringLiteral("end"), false);
    // A run is in progress exactly when no end was read.
    s.inProgress = !s.end.isValid();
    entry.run = TTimerRun::FromState(s);
    entry.heartbeat = moment(object, QStringLiteral("heartbeat"), true);
    entry.away = awayFromJson(object);
    return entry;
}
} // namespace

QString FilePath(const QString &folder, const QString &key)
{
    // The key is written without braces and in upper case, so "{ab…}" and "ab…" name the same
    // file, timerrun-AB….json.
    return QDir(folder).filePath(Prefix + QUuid::fromString(key).toString(QUuid::WithoutBraces).toUpper()
                                 + Suffix);
}

QStringList Files(const QString &folder)
{
    const QDir dir(folder);
    QStringList files;
    // The pattern ends in ".json", so the "….json.lock" files never match. QDir::Name sorts the
    // list by file name.
    for (const QString &name : dir.entryList({Prefix + QLatin1Char('*') + Suffix}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

bool Write(const QString &path, const Entry &entry, QString *error)
{
    QString reason;
    if (WriteWholeFile(path, QJsonDocument(toJson(entry)).toJson(), &reason))
        return true;
    // error may be null, in which case the reason is dropped.
    if (error)
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

Entry Read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(file.errorString());
    const QByteArray bytes = file.readAll();
    // A file holding only whitespace is reported as never written whole, not as a JSON error.
    if (bytes.trimmed().isEmpty())
        throw AppError(QStringLiteral("It is empty: it was never written whole, perhaps because the disk was "
                                      "full."));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // The parser's message is given with the character offset where parsing stopped.
    if (parseError.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("%1 at character %2.")
                           .arg(parseError.errorString())
                           .arg(parseError.offset));
    if (!document.isObject())
        throw AppError(QStringLiteral("It is no timer run journal of this program."));
    return fromJson(document.object());
}

void Remove(const QString &folder, const QString &key)
{
    RemoveFile(FilePath(folder, key));
}

namespace {
QString lockPath(const QString &journalPath)
{
    return journalPath + QStringLiteral(".lock");
}

// The lock file opened and locked, or -1 when another holds it or it cannot
// be opened.
int lockFile(const QString &path, bool create)
{
    // O_CLOEXEC keeps child processes from inheriting the descriptor and holding the lock on. Only
    // Lock creates the file; the probes pass false, so they never leave a new lock file behind.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0)
        return -1;
    // LOCK_NB returns at once instead of waiting for the holder. Because flock belongs to each
    // open file, this process's own Lock also makes this call fail.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

void RemoveFile(const QString &path)
{
    // The journal goes first. Its lock file stays while any Lock, this program's own included,
    // holds it; that Lock's destructor removes it.
    QFile::remove(path);
    // Only a lock nobody holds goes; a held one is its owner's to remove.
    const int fd = lockFile(lockPath(path), false);
    if (fd < 0)
        return;
    QFile::remove(lockPath(path));
    ::close(fd);
}

// m_path is declared before m_fd, so it is set before lockFile uses it. When the lock cannot be
// taken, m_fd stays -1 and the destructor removes nothing.
Lock::Lock(const QString &folder, const QString &key)
    : m_path(lockPath(FilePath(folder, key))), m_fd(lockFile(m_path, true))
{
}

Lock::~Lock()
{
    if (m_fd < 0)
        return;
    // The file is removed while the lock is still held and only then released.
    QFile::remove(m_path);
    ::close(m_fd);
}

bool InUse(const QString &journalPath)
{
    const QString path = lockPath(journalPath);
    // With no lock file, no running program holds the lock.
    if (!QFile::exists(path))
        return false;
    const int fd = lockFile(path, false);
    if (fd < 0)
        return QFile::exists(path);
    ::close(fd);
    // The lock could be taken, so nobody held it, and closing the descriptor releases it again.
    return false;
}

} // namespace RunJournal
