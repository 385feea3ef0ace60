/*
 * Reads a Timewarrior JSON export into import records: an array of intervals whose start and end
 * are UTC stamps. Recognises looks only at the beginning of the text. Read parses the whole array
 * and matches each interval to the line where intervalLines saw it open. It then sorts the
 * intervals into records, running intervals that are left out, and rows that convert rejects with
 * a TImportRowError.
 */
#include "data/import/timewarriorreader.h"

#include "core/apperror.h"
#include "data/import/importtimes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


namespace {

// The line where each interval of the array starts.
QList<int> intervalLines(QStringView text)
{
    QList<int> lines;
    int line = 1;
    int depth = 0;
    bool quoted = false;
    // Strings are skipped along with their escaped characters, so braces inside texts do not
    // count; an object opening at depth 1 sits directly in the top array.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n')
            ++line;
        if (quoted) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                quoted = false;
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'[' || c == u'{') {
            if (depth == 1 && c == u'{')
                lines << line;
            ++depth;
        } else if (c == u']' || c == u'}') {
            --depth;
        }
    }
    return lines;
}

QDateTime utcMoment(const QString &text)
{
    // Parsed as a clock reading, then relabelled UTC so the digits keep their value:
    // "20240304T091500Z" is 09:15 UTC.
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    moment.setTimeSpec(Qt::UTC);
    return moment;
}

void convert(const QJsonObject &interval, TImportRecord &record)
{
    const QString startText = interval.value(QLatin1String("start")).toString();
    const QDateTime start = utcMoment(startText);
    if (!start.isValid())
        throw TImportRowError{QStringLiteral("the start \"%1\" is not a time").arg(startText)};
    const QString endText = interval.value(QLatin1String("end")).toString();
    const QDateTime end = utcMoment(endText);
    if (!end.isValid())
        throw TImportRowError{QStringLiteral("the end \"%1\" is not a time").arg(endText)};
    for (const QJsonValue &tag : interval.value(QLatin1String("tags")).toArray()) {
        const QString text = tag.toString().trimmed();
        if (!text.isEmpty())
            record.tags << text;
    }
    record.tagsMayName = true;
    record.notes = interval.value(QLatin1String("annotation")).toString();
    // With neither duration nor pause given, the duration is the whole span and the pause zero.
    SetRecordTimes(record, LocalTimes::FromInstant(start.toMSecsSinceEpoch()),
                   LocalTimes::FromInstant(end.toMSecsSinceEpoch()), std::nullopt);
}

} // namespace

bool TTimewarriorReader::Recognises(const QString &text) const
{
    const QStringView start = QStringView(text).trimmed();
    if (!start.startsWith(u'['))
        return false;
    const QStringView next = start.sliced(1).trimmed();
    // Accepts an empty array, or an object whose first 4096 characters show a "start" key, so a
    // large file is not scanned in full.
    return next.startsWith(u']') || (next.startsWith(u'{') && start.first(std::min<qsizetype>(start.size(), 4096))
                                                                   .contains(QLatin1String("\"start\"")));
}

TImportReading TTimewarriorReader::Read(const QString &text, const TImportChoices &)
{
    const QByteArray utf8 = text.toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    // The parser's error offset counts UTF-8 bytes, so the line is found by counting newlines in
    // those same bytes.
    if (error.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("Line %1: the JSON cannot be read (%2).")
                           .arg(QByteArrayView(utf8).first(error.offset).count('\n') + 1)
                           .arg(error.errorString()));
    if (!document.isArray())
        throw AppError(QStringLiteral("The file holds no list of intervals."));
    const QJsonArray intervals = document.array();
    const QList<int> lines = intervalLines(text);
    TImportReading reading;
    reading.format = Name();
    for (qsizetype i = 0; i < intervals.size(); ++i) {
        // The line is 0 when the scan found fewer openings than the array has elements.
        const int line = i < lines.size() ? lines[i] : 0;
        const QJsonObject interval = intervals[i].toObject();
        // An interval that is still running has no end key and is reported as left out, not as
        // unreadable.
        if (!interval.contains(QLatin1String("end"))) {
            reading.leftOut.push_back({line, QStringLiteral("the interval is still running (it has no end)")});
            continue;
        }
        TImportRecord record;
        record.line = line;
        try {
            convert(interval, record);
            reading.records.push_back(std::move(record));
        } catch (const TImportRowError &rowError) {
            reading.unreadable.push_back({line, rowError.reason});
        }
    }
    return reading;
}
