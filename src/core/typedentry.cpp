/*
 * Reads typed dates and times by trying the field's own format first, then set fallbacks, and
 * turns line breaks and tabs into spaces. Dates fall back to the locale's short format, then ISO;
 * times fall back to a separated or a bare-digit form, checked against 0..23 hours and 0..59
 * minutes. Blanks at the ends and repeated blanks are collapsed before parsing.
 */
#include "core/typedentry.h"

#include "core/localeformats.h"

#include <QLocale>
#include <QRegularExpression>

namespace TypedEntry {

namespace {

QDate dateInFormat(const QString &text, const QString &format)
{
    const QLocale locale;
    // A format with a four-digit year, or with no year, is used as it is.
    if (!format.contains(QLatin1String("yy")) || format.contains(QLatin1String("yyyy")))
        return locale.toDate(text, format);
    // A format with a two-digit year takes four digits as well; two digits
    // are a year of this century.
    const QString fourDigits = QString(format).replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // Four digits are tried first, so 12/12/2026 in a d/M/yy field reads as written.
    if (const QDate date = locale.toDate(text, fourDigits); date.isValid())
        return date;
    const QDate date = locale.toDate(text, format);
    // QLocale reads a two-digit year as one of the 1900s, hence the 100 years: 12/12/26 gives
    // 2026.
    return date.isValid() ? date.addYears(100) : QDate();
}

} // namespace

QDate ParseDate(const QString &text, const QString &format)
{
    const QString typed = text.simplified();
    if (typed.isEmpty())
        return {};
    for (const QString &f : {format, LocaleFormats::shortDateFormat()})
        if (const QDate date = dateInFormat(typed, f); date.isValid())
            return date;
    return QDate::fromString(typed, Qt::ISODate);
}

QTime ParseTime(const QString &text, const QString &format)
{
    const QString typed = text.simplified();
    if (typed.isEmpty())
        return {};
    if (const QTime time = QLocale().toTime(typed, format); time.isValid())
        return time;
    // One or two hour digits, one non-digit separator with an optional space either side, then
    // exactly two minute digits: 2:30, 2.30, 2 h 30.
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2}) ?[^\\d ] ?(\\d{2})$"));
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    int hours = -1, minutes = 0;
    if (const auto m = separated.match(typed); m.hasMatch()) {
        hours = m.captured(1).toInt();
        minutes = m.captured(2).toInt();
    } else if (digits.match(typed).hasMatch()) {
        const int value = typed.toInt();
        // Up to two digits are hours alone; three or four split before the last two: 230 gives
        // 2:30, 0930 gives 9:30.
        hours = typed.size() <= 2 ? value : value / 100;
        minutes = typed.size() <= 2 ? 0 : value % 100;
    }
    // Hours stay -1 when neither form matched, so anything else is rejected here too.
    if (hours < 0 || hours > 23 || minutes > 59)
        return {};
    return QTime(hours, minutes);
}

QString SingleLine(const QString &text)
{
    // \r\n is matched first so that such a break becomes one space, not two.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\r\\n\\t\\v\\f\\x{2028}\\x{2029}]"));
    QString line = text;
    return line.replace(breaks, QStringLiteral(" "));
}

QString OneLine(const QString &text)
{
    return SingleLine(text).trimmed();
}

} // namespace TypedEntry
