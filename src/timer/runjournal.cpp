#include "timer/runjournal.h"

#include "core/apperror.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QUuid>

namespace RunJournal {

namespace {
const QString Format = QStringLiteral("zorvant-timer-run/1");
const QString Prefix = QStringLiteral("timerrun-");
const QString Suffix = QStringLiteral(".json");

QString momentText(const QDateTime &moment)
{
    if (!moment.isValid())
        return QString();
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// The moment in local time; an empty text is no moment, anything else must
// be one.
QDateTime moment(const QJsonObject &object, const QString &name, bool required)
{
    const QString text = object.value(name).toString();
    if (text.isEmpty() && !required)
        return QDateTime();
    const QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid())
        throw AppError(QStringLiteral("\"%1\" holds no date and time.").arg(name));
    return value.toLocalTime();
}

QString text(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (!value.isString())
        throw AppError(QStringLiteral("\"%1\" is missing.").arg(name));
    return value.toString();
}

qint64 msecs(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (!value.isDouble() || value.toDouble() < 0)
        throw AppError(QStringLiteral("\"%1\" holds no number of milliseconds.").arg(name));
    return qint64(value.toDouble());
}

QJsonObject toJson(const Entry &entry)
{
    const TRunRecord &r = entry.record;
    const TTimerRun::State s = entry.run.SavedState();
    return {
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
}

Entry fromJson(const QJsonObject &object)
{
    if (object.value(QStringLiteral("format")).toString() != Format)
        throw AppError(QStringLiteral("It is no timer run journal of this program."));
    Entry entry;
    TRunRecord &r = entry.record;
    r.key = text(object, QStringLiteral("key"));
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
    s.inProgress = !s.end.isValid();
    entry.run = TTimerRun::FromState(s);
    entry.heartbeat = moment(object, QStringLiteral("heartbeat"), true);
    return entry;
}
} // namespace

QString FilePath(const QString &folder, const QString &key)
{
    return QDir(folder).filePath(Prefix + QUuid::fromString(key).toString(QUuid::WithoutBraces).toUpper()
                                 + Suffix);
}

QStringList Files(const QString &folder)
{
    const QDir dir(folder);
    QStringList files;
    for (const QString &name : dir.entryList({Prefix + QLatin1Char('*') + Suffix}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

bool Write(const QString &path, const Entry &entry, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)
        && file.write(QJsonDocument(toJson(entry)).toJson()) >= 0 && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

Entry Read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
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
    QFile::remove(FilePath(folder, key));
}

} // namespace RunJournal
