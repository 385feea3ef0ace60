/*
 * Reads and writes the program options as an XML file in the base folder. One table of properties
 * drives both ToXml and FromXml; each entry gives an element name, a kind, and a pointer to the
 * member. Writing produces node-format XML and skips values that match what an absent element
 * reads back as. Reading accepts node or attribute format and matches names without regard to
 * case. Each absent property is set to false, empty, zero, the default idle minutes, or a default
 * rounding, not to its SetDefaults value. Create must run before the options are used so the file
 * exists afterwards.
 */
#include "settings/optionsclass.h"

#include "core/apperror.h"
#include "core/datetimevalue.h"
#include "core/wholefile.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>
#include <variant>
#include <vector>

namespace {

// The kind chooses both the member type and the text format; Float and DateTime both hold doubles.
enum class Kind { Boolean, Text, Float, DateTime, Minutes, Rounding };

struct Property
{
    const char *name;
    Kind kind;
    // The alternative held must match the kind, because std::get throws std::bad_variant_access on
    // a mismatch.
    std::variant<bool TProgramOptions::*, QString TProgramOptions::*, double TProgramOptions::*,
                 int TProgramOptions::*, BillingRounding TProgramOptions::*>
        member;
};

// Declaration order is the order of the elements in the file. BaseDir has no
// setter and is never stored.
const std::vector<Property> &properties()
{
    using P = TProgramOptions;
    // A function-local static, built once on the first call and shared by reading and writing.
    static const std::vector<Property> list = {
        {"AutoStop", Kind::Boolean, &P::AutoStop},
        {"AutoStopTime", Kind::DateTime, &P::AutoStopTime},
        {"BackupLocation", Kind::Text, &P::BackupLocation},
        {"BackupOnExit", Kind::Boolean, &P::BackupOnExit},
        {"ConfirmExit", Kind::Boolean, &P::ConfirmExit},
        {"DataLocation", Kind::Text, &P::DataLocation},
        {"DefaultDuration", Kind::DateTime, &P::DefaultDuration},
        {"DefaultRate", Kind::Float, &P::DefaultRate},
        {"ForceBackupBeforeDelete", Kind::Boolean, &P::ForceBackupBeforeDelete},
        {"LoadProjects", Kind::Text, &P::LoadProjects},
        {"ReportLocation", Kind::Text, &P::ReportLocation},
        {"ShowErrorSummary", Kind::Boolean, &P::ShowErrorSummary},
        {"BlankWhenZero", Kind::Boolean, &P::BlankWhenZero},
        {"LogoFileName", Kind::Text, &P::LogoFileName},
        {"CompanyName", Kind::Text, &P::CompanyName},
        {"AddressLine", Kind::Text, &P::AddressLine},
        {"BottomText", Kind::Text, &P::BottomText},
        {"IdleMinutes", Kind::Minutes, &P::IdleMinutes},
        {"BillingRounding", Kind::Rounding, &P::Billing},
    };
    return list;
}

// Replaces the five XML special characters with entities, so "A & B" is written as "A &amp; B".
// Only text options pass through this function.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

// Writes a time only when there are no whole days, a date only when there is no time of day, and
// otherwise "yyyy-MM-ddThh:mm:ss.zzz". parseDateTime reads each of these three forms back.
QString dateTimeText(double value)
{
    qint64 days = 0, msecs = 0;
    DateTimeValue::split(value, days, msecs);
    const QString time = QTime::fromMSecsSinceStartOfDay(int(msecs))
                             .toString(QStringLiteral("hh:mm:ss.zzz"));
    if (days == 0)
        return time;
    const QString date = DateTimeValue::origin().addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    return msecs == 0 ? date : date + QLatin1Char('T') + time;
}

// Trims before converting, so " 7 " reads as 7. Empty or blank text is rejected even though toInt
// would return 0 for it.
bool readInt(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok, 10);
    return ok && !text.trimmed().isEmpty();
}

// Needs exactly three dash-separated parts, so a negative year such as "-5-01-01" splits into four
// parts and fails. QDate rejects impossible dates such as "2023-02-30".
bool parseDate(const QString &text, double &value)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    int y = 0, m = 0, d = 0;
    if (parts.size() != 3 || !readInt(parts[0], y) || !readInt(parts[1], m)
        || !readInt(parts[2], d))
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    value = DateTimeValue::fromDate(date);
    return true;
}

// Takes hours and minutes with optional seconds, plus optional milliseconds after the first dot.
// The milliseconds are read as a whole number, so ".5" means 5 ms, not 500. QTime::isValid rejects
// values such as hour 24 or 1000 ms.
bool parseTime(const QString &text, double &value)
{
    QString clock = text;
    int ms = 0;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        clock = text.left(dot);
        if (!readInt(text.mid(dot + 1), ms))
            return false;
    }
    const QStringList parts = clock.split(QLatin1Char(':'));
    int h = 0, m = 0, s = 0;
    if (parts.size() < 2 || parts.size() > 3 || !readInt(parts[0], h) || !readInt(parts[1], m))
        return false;
    if (parts.size() == 3 && !readInt(parts[2], s))
        return false;
    if (!QTime::isValid(h, m, s, ms))
        return false;
    value = DateTimeValue::fromTime(QTime(h, m, s, ms));
    return true;
}

// A 'T' separates a date from a time. Without one, a dash marks a date alone, and anything else is
// read as a time alone. The result is the sum of both values.
bool parseDateTime(const QString &text, double &value)
{
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    double date = 0, time = 0;
    if (t >= 0) {
        if (!parseDate(text.left(t), date) || !parseTime(text.mid(t + 1), time))
            return false;
    } else if (text.contains(QLatin1Char('-'))) {
        if (!parseDate(text, date))
            return false;
    } else if (!parseTime(text, time)) {
        return false;
    }
    value = date + time;
    return true;
}

// A number option's value: a finite number, or 0 for text that is no
// number. Infinity, NaN and numbers beyond the range of a double have no
// value.
std::optional<double> numberValue(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok); // 0 for no number, infinite on overflow
    if (!std::isfinite(value))
        return std::nullopt;
    // Overflow and NaN have already been filtered out above, so text that is not a number reaches
    // this line and yields 0.
    return ok ? value : 0.0;
}

// What the reader keeps of a document: the root's attributes and, for every
// element below the root, its attributes and its own child elements with
// their text. Anything deeper is walked over and dropped, so the reader never
// recurses however deeply a file nests.
struct Element
{
    QString name;
    QXmlStreamAttributes attributes;
    std::vector<std::pair<QString, QString>> children; // name and own text

    // With duplicate names, the first child wins.
    const QString *childText(const QString &wanted) const
    {
        for (const auto &[name, text] : children)
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return &text;
        return nullptr;
    }
};

struct Document
{
    QXmlStreamAttributes rootAttributes;
    std::vector<Element> elements;

    // Case-insensitive like childText; the first element with the wanted name wins.
    const Element *element(const QString &wanted) const
    {
        for (const Element &e : elements)
            if (e.name.compare(wanted, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }
};

bool parseDocument(const QByteArray &bytes, Document &document)
{
    // Depth levels: the root element, its child objects, and their property elements.
    enum { Root = 1, Object = 2, Property = 3 };
    QXmlStreamReader reader(bytes);
    int depth = 0;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == Root) {
                // A second top-level element makes the whole parse fail.
                if (rootSeen)
                    return false;
                rootSeen = true;
                document.rootAttributes = reader.attributes();
            } else if (depth == Object) {
                // An object is always pushed before depth 3 can be reached, so back() below always
                // refers to an existing element.
                document.elements.push_back({reader.name().toString(), reader.attributes(), {}});
            } else if (depth == Property) {
                document.elements.back().children.emplace_back(reader.name().toString(), QString());
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Text chunks are appended, so text split into several pieces (for example, around
            // entities) is joined. Text inside deeper elements is ignored.
            if (depth == Property)
                document.elements.back().children.back().second += reader.text();
            break;
        default:
            break;
        }
    }
    // Fails on any XML error or when the document has no root element.
    return !reader.hasError() && rootSeen;
}

} // namespace

namespace {
// Converts to forward slashes and adds a trailing slash, so "C:\data" becomes "C:/data/".
QString folder(const QString &path)
{
    QString result = QDir::fromNativeSeparators(path);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}
} // namespace

// An empty program folder falls back to the base folder, which is where ReportLocation is then
// built.
TProgramOptions::TProgramOptions(const QString &baseDir, const QString &programDir)
    : m_baseDir(folder(baseDir)), m_programDir(folder(programDir.isEmpty() ? baseDir : programDir))
{
    SetDefaults();
}

QString TProgramOptions::FileName() const
{
    return m_baseDir + QStringLiteral("zorvant.xml");
}

QString TProgramOptions::DatabaseFile() const
{
    return DatabaseFileIn(DataLocation);
}

// Applies the same normalization as folder(), so a location with or without a trailing separator
// gives the same file path.
QString TProgramOptions::DatabaseFileIn(const QString &location)
{
    QString folder = QDir::fromNativeSeparators(location);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("zorvantdb.fdb");
}

// Defaults are set first and are then overwritten by the file's values. When there is no file, one
// is written with the defaults, so later starts find it.
void TProgramOptions::Create()
{
    SetDefaults();
    if (QFile::exists(FileName()))
        LoadOptions();
    else
        SaveOptions();
}

void TProgramOptions::SetDefaults()
{
    AutoStop = false;
    AutoStopTime = 0.75;
    BackupLocation = m_baseDir + QStringLiteral("backup/");
    BackupOnExit = false;
    ConfirmExit = false;
    DataLocation = m_baseDir + QStringLiteral("database/");
    DefaultDuration = 1.0 / 96.0;
    DefaultRate = 0.0;
    ForceBackupBeforeDelete = false;
    LoadProjects = QStringLiteral("ALL");
    ReportLocation = m_programDir + QStringLiteral("reports/");
    ShowErrorSummary = false;
    BlankWhenZero = false;
    LogoFileName.clear();
    CompanyName.clear();
    AddressLine.clear();
    BottomText.clear();
    IdleMinutes = DefaultIdleMinutes;
    // A default-constructed rounding, which is also what an absent BillingRounding element reads
    // back as.
    Billing = {};
}

QByteArray TProgramOptions::ToXml() const
{
    // CRLF line ends are used on every platform.
    const QString eol = QStringLiteral("\r\n");
    QString out = QStringLiteral("<data PropFormat=\"node\">") + eol
                  + QStringLiteral("  <TProgramOptions>") + eol;
    for (const Property &p : properties()) {
        QString value;
        switch (p.kind) {
        case Kind::Boolean:
            // Booleans are always written as "1" or "0", so they are never skipped.
            value = (this->*std::get<bool TProgramOptions::*>(p.member)) ? QStringLiteral("1")
                                                                          : QStringLiteral("0");
            break;
        case Kind::Text:
            value = escaped(this->*std::get<QString TProgramOptions::*>(p.member));
            break;
        case Kind::Float: {
            const double v = this->*std::get<double TProgramOptions::*>(p.member);
            // Zero is left out because an absent element reads back as 0. The format uses up to 15
            // significant digits.
            if (v != 0.0)
                value = QString::number(v, 'g', 15);
            break;
        }
        case Kind::DateTime: {
            const double v = this->*std::get<double TProgramOptions::*>(p.member);
            if (v != 0.0)
                value = dateTimeText(v);
            break;
        }
        case Kind::Minutes: {
            const int v = this->*std::get<int TProgramOptions::*>(p.member);
            // The default is left out because an absent element reads back as DefaultIdleMinutes.
            if (v != DefaultIdleMinutes)
                value = QString::number(v);
            break;
        }
        case Kind::Rounding:
            // Rounding text is not escaped; an empty text is skipped like any other empty value.
            value = (this->*std::get<BillingRounding TProgramOptions::*>(p.member)).Text();
            break;
        }
        if (value.isEmpty())
            continue;
        const QString name = QString::fromLatin1(p.name);
        out += QStringLiteral("    <") + name + QLatin1Char('>') + value + QStringLiteral("</")
               + name + QLatin1Char('>') + eol;
    }
    out += QStringLiteral("  </TProgramOptions>") + eol + QStringLiteral("</data>");
    return out.toUtf8();
}

void TProgramOptions::FromXml(const QByteArray &bytes)
{
    Document document;
    // Unparsable bytes change nothing, and every option keeps its current value.
    if (!parseDocument(bytes, document))
        return;
    const QString format = document.rootAttributes.value(QStringLiteral("PropFormat")).toString();
    if (format == QLatin1String("auto"))
        throw AppError(QStringLiteral("Auto PropFormat not allowed here."));
    // Any format other than "attr", including a missing attribute, reads child elements.
    const bool asAttributes = format == QLatin1String("attr");
    const Element *object = document.element(QStringLiteral("TProgramOptions"));
    // A file without the options element changes nothing.
    if (!object)
        return;

    // A throw partway through leaves the properties processed before it already updated.
    for (const Property &p : properties()) {
        const QString name = QString::fromLatin1(p.name);
        bool present = false;
        QString text;
        if (asAttributes) {
            for (const QXmlStreamAttribute &a : object->attributes) {
                if (a.name().compare(name, Qt::CaseInsensitive) == 0) {
                    present = true;
                    text = a.value().toString();
                    break;
                }
            }
        } else if (const QString *element = object->childText(name)) {
            present = true;
            text = *element;
        }

        switch (p.kind) {
        case Kind::Boolean: {
            bool value = false;
            if (present) {
                // Only exactly "1" or "0" is accepted, without trimming, so " 1" throws.
                if (text == QLatin1String("1"))
                    value = true;
                else if (text != QLatin1String("0"))
                    throw AppError(QStringLiteral("Invalid boolean value (%1).").arg(text));
            }
            this->*std::get<bool TProgramOptions::*>(p.member) = value;
            break;
        }
        case Kind::Text:
            // Text is stored as written, untrimmed; an absent element clears the option.
            this->*std::get<QString TProgramOptions::*>(p.member) = present ? text : QString();
            break;
        case Kind::Float: {
            // An absent element or a non-numeric text gives 0; only infinity, NaN, or overflow
            // throws.
            const std::optional<double> value = present ? numberValue(text) : 0.0;
            if (!value)
                throw AppError(QStringLiteral("Invalid number value (%1) for property %2.").arg(text, name));
            this->*std::get<double TProgramOptions::*>(p.member) = *value;
            break;
        }
        case Kind::DateTime: {
            double value = 0.0;
            // Present but blank text gives 0, just as an absent element does.
            if (present && !text.trimmed().isEmpty() && !parseDateTime(text.trimmed(), value))
                throw AppError(QStringLiteral("Error in datetime property %1").arg(name));
            this->*std::get<double TProgramOptions::*>(p.member) = value;
            break;
        }
        case Kind::Minutes: {
            int value = DefaultIdleMinutes;
            // The value must be a whole number from 0 to MaxIdleMinutes. A present but blank
            // element throws, because readInt rejects empty text.
            if (present && (!readInt(text, value) || value < 0 || value > MaxIdleMinutes))
                throw AppError(QStringLiteral("Invalid number value (%1) for property %2.").arg(text, name));
            this->*std::get<int TProgramOptions::*>(p.member) = value;
            break;
        }
        case Kind::Rounding: {
            // An absent element gives the default rounding; text that FromText cannot read throws.
            const auto value = present ? BillingRounding::FromText(text) : BillingRounding{};
            if (!value)
                throw AppError(QStringLiteral("Invalid billing increment (%1) for property %2.").arg(text, name));
            this->*std::get<BillingRounding TProgramOptions::*>(p.member) = *value;
            break;
        }
        }
    }
}

void TProgramOptions::LoadOptions()
{
    QFile file(FileName());
    // The message shows the path with native separators, followed by Qt's error text.
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(FileName()), file.errorString()));
    FromXml(file.readAll());
}

void TProgramOptions::SaveOptions() const
{
    QString error;
    // WriteWholeFile supplies the error text placed in the message.
    if (!WriteWholeFile(FileName(), ToXml(), &error))
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(FileName()), error));
}
