/*
 * Does the shared work of the delimited readers. The separator is detected, and the header is
 * looked for among the first few records. The text is then tokenised twice, and each pass calls
 * Prepare on the header first: the first pass feeds the date fields to the day and month vote, and
 * the second converts the records using the order that was decided. The value readers turn fields
 * into typed values or throw TImportRowError with a phrase such as "the start date "x" is not a
 * date that exists". Read stores that phrase against the row's line and goes on to the next row.
 */
#include "data/import/csvimportreader.h"

#include "core/apperror.h"
#include "data/import/csvtokenizer.h"
#include "data/import/importtimes.h"

#include <functional>

namespace {

// A title line or two may stand above the column names.
constexpr int HeaderSearchRecords = 3;

QString named(const char *what, const QString &text, const char *problem)
{
    // Builds the message in the form: the <what> "<text>" <problem>.
    return QStringLiteral("the %1 \"%2\" %3").arg(QLatin1String(what), text, QLatin1String(problem));
}

[[noreturn]] void missing(const char *what)
{
    throw TImportRowError{QStringLiteral("the %1 is missing").arg(QLatin1String(what))};
}

} // namespace

QString TCsvImportReader::Row::operator[](int column) const
{
    // A column the header lacks (-1) and a short row both give an empty string, so optional fields
    // read as nothing and required ones as missing.
    if (column < 0 || column >= m_fields.size())
        return {};
    return m_fields[column].trimmed();
}

int TCsvImportReader::Columns::Find(const char *name) const
{
    for (int i = 0; i < m_header.size(); ++i) {
        // Header names are trimmed and compared without regard to case; when a name appears twice,
        // the first column wins.
        if (m_header[i].trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TCsvImportReader::Columns::FindAny(std::initializer_list<const char *> names) const
{
    // Names are tried in the order given, so an earlier name wins even when a later one stands
    // further left in the header.
    for (const char *name : names) {
        const int column = Find(name);
        if (column >= 0)
            return column;
    }
    return -1;
}

int TCsvImportReader::Columns::FindStarting(const char *prefix) const
{
    for (int i = 0; i < m_header.size(); ++i) {
        if (m_header[i].trimmed().startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

bool TCsvImportReader::Columns::HasAll(std::initializer_list<const char *> names) const
{
    // An empty list gives true.
    return std::all_of(names.begin(), names.end(), [this](const char *name) { return Find(name) >= 0; });
}

void TCsvImportReader::SpanColumns::Find(const Columns &columns, const char *startDateName,
                                         const char *startTimeName, const char *endDateName,
                                         const char *endTimeName)
{
    startDate = columns.Find(startDateName);
    startTime = columns.Find(startTimeName);
    endDate = columns.Find(endDateName);
    endTime = columns.Find(endTimeName);
}

void TCsvImportReader::SpanColumns::Vote(const Row &row, ImportValues::TDateOrderVote &vote) const
{
    // Both ends of the span vote, each tagged with the row's line.
    vote.Add(row[startDate], row.Line());
    vote.Add(row[endDate], row.Line());
}

int TCsvImportReader::headerIndex(const QString &text, QChar separator) const
{
    TCsvTokenizer tokenizer(text, separator);
    QStringList fields;
    // Counts records, not lines: a quoted field can span several lines.
    for (int index = 0; index < HeaderSearchRecords; ++index) {
        try {
            if (!tokenizer.Next(fields))
                return -1;
        } catch (const AppError &) {
            // A tokenizer error, such as an unclosed quote, makes the text unrecognised instead of
            // letting Recognises throw.
            return -1;
        }
        if (IsHeader(Columns(fields)))
            return index;
    }
    return -1;
}

bool TCsvImportReader::Recognises(const QString &text) const
{
    return headerIndex(text, TCsvTokenizer::DetectSeparator(text)) >= 0;
}

TImportReading TCsvImportReader::Read(const QString &text, const TImportChoices &choices)
{
    const QChar separator = TCsvTokenizer::DetectSeparator(text);
    const int header = headerIndex(text, separator);
    if (header < 0)
        throw AppError(QStringLiteral("The file has no header row of the %1 format.").arg(Name()));
    TImportReading reading;
    reading.format = Name();
    QStringList fields;

    // Walks the data rows: those after the header that are no footer.
    const auto eachRow = [&](const std::function<void(const Row &)> &work) {
        // Each pass tokenises the text again from the start. Row keeps a reference to fields, so a
        // row is valid only during its work call.
        TCsvTokenizer tokenizer(text, separator);
        for (int index = 0; index <= header; ++index) {
            tokenizer.Next(fields);
            if (index == header)
                Prepare(Columns(fields));
        }
        while (tokenizer.Next(fields)) {
            const Row row(fields, tokenizer.Line());
            // Footer rows are skipped in both passes, so they neither vote nor become unreadable.
            if (!IsFooter(row))
                work(row);
        }
    };

    ImportValues::TDateOrderVote vote;
    eachRow([&](const Row &row) { VoteDates(row, vote); });
    // The order is set before the second pass because date() parses with m_order.
    m_order = vote.Decide(choices.dateOrder);
    reading.dateOrder = m_order;
    reading.dateOrderAmbiguous = vote.Ambiguous();

    eachRow([&](const Row &row) {
        TImportRecord record;
        record.line = row.Line();
        try {
            Convert(row, record);
            reading.records.push_back(std::move(record));
        } catch (const TImportRowError &error) {
            reading.unreadable.push_back({row.Line(), error.reason});
        }
    });
    Finish(reading);
    return reading;
}

QDate TCsvImportReader::date(const QString &text, const char *what) const
{
    if (text.isEmpty())
        missing(what);
    // Parsed with the order decided by the vote in Read.
    const auto value = ImportValues::Date(text, m_order);
    if (!value)
        throw TImportRowError{named(what, text, "is not a date that exists")};
    return *value;
}

int TCsvImportReader::timeOfDay(const QString &text, const char *what) const
{
    if (text.isEmpty())
        missing(what);
    const auto value = ImportValues::TimeOfDay(text);
    if (!value)
        throw TImportRowError{named(what, text, "is not a time of day")};
    return *value;
}

qint64 TCsvImportReader::duration(const QString &text, const char *what) const
{
    // Unlike optionalDuration, an empty field counts as missing here.
    const auto value = optionalDuration(text, what);
    if (!value)
        missing(what);
    return *value;
}

std::optional<qint64> TCsvImportReader::optionalDuration(const QString &text, const char *what) const
{
    if (text.isEmpty())
        return std::nullopt;
    const auto value = ImportValues::Duration(text);
    if (!value)
        throw TImportRowError{named(what, text, "is not a duration")};
    return value;
}

std::optional<double> TCsvImportReader::number(const QString &text, const char *what) const
{
    if (text.isEmpty())
        return std::nullopt;
    const auto value = ImportValues::Number(text);
    if (!value)
        throw TImportRowError{named(what, text, "is not a number")};
    // Zero is accepted; only values below zero are rejected.
    if (*value < 0)
        throw TImportRowError{named(what, text, "is negative")};
    return value;
}

std::optional<bool> TCsvImportReader::flag(const QString &text, const char *what) const
{
    if (text.isEmpty())
        return std::nullopt;
    const auto value = ImportValues::Flag(text);
    if (!value)
        throw TImportRowError{named(what, text, "is neither yes nor no")};
    return value;
}

QDateTime TCsvImportReader::localMoment(const QDate &date, int msecsOfDay)
{
    return LocalTimes::At(date, msecsOfDay);
}

QDateTime TCsvImportReader::moment(const QString &dateText, const QString &timeText, const char *which) const
{
    // The byte arrays keep "start date" and similar labels alive for the calls below.
    const QByteArray dateWhat = QByteArray(which) + " date";
    const QByteArray timeWhat = QByteArray(which) + " time";
    return localMoment(date(dateText, dateWhat.constData()), timeOfDay(timeText, timeWhat.constData()));
}

QStringList TCsvImportReader::tagList(const QString &text)
{
    QStringList tags;
    // Example: " a, ,b," gives "a" and "b"; empty and blank tags are dropped.
    for (QStringView tag : QStringView(text).tokenize(u',', Qt::SkipEmptyParts)) {
        tag = tag.trimmed();
        if (!tag.isEmpty())
            tags << tag.toString();
    }
    return tags;
}
