/*
 * Parses the text values of import rows: numbers in either decimal convention, flags, times of
 * day, durations, and numeric or named-month dates. The date functions share dateParts, which
 * splits a date into three digit groups around one separator. Date reads those groups in an order
 * that TDateOrderVote settles beforehand: each date of the file goes through Add, then Decide is
 * called once. The value parsers return no value for text they cannot read instead of throwing;
 * only Decide throws.
 */
#include "data/import/importvalues.h"

#include "core/apperror.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// The digits at pos as a number, moving pos past them; -1 when there are
// none or more than maxDigits.
int digitsAt(QStringView text, qsizetype &pos, int maxDigits)
{
    // Only ASCII digits count, since isDigit also accepts the digits of other scripts.
    int value = 0;
    int count = 0;
    while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
        if (++count > maxDigits)
            return -1;
        value = value * 10 + (text[pos].unicode() - '0');
        ++pos;
    }
    return count == 0 ? -1 : value;
}

struct DateParts
{
    int first = -1;
    int second = -1;
    int third = -1;
    int firstDigits = 0;
    int thirdDigits = 0;
    QChar separator;
};

// Succeeds only when the whole trimmed text is digits, a separator, digits, the same separator and
// digits. "2024-03-04" gives 2024, 3 and 4, with four first and two third digits; "2024-03-04
// 10:00" fails.
std::optional<DateParts> dateParts(QStringView text)
{
    text = text.trimmed();
    DateParts parts;
    qsizetype pos = 0;
    parts.first = digitsAt(text, pos, 4);
    parts.firstDigits = int(pos);
    if (parts.first < 0 || pos >= text.size())
        return std::nullopt;
    parts.separator = text[pos];
    if (parts.separator != u'-' && parts.separator != u'/' && parts.separator != u'.')
        return std::nullopt;
    ++pos;
    parts.second = digitsAt(text, pos, 2);
    if (parts.second < 0 || pos >= text.size() || text[pos] != parts.separator)
        return std::nullopt;
    ++pos;
    const qsizetype thirdStart = pos;
    parts.third = digitsAt(text, pos, 4);
    parts.thirdDigits = int(pos - thirdStart);
    if (parts.third < 0 || pos != text.size())
        return std::nullopt;
    return parts;
}

// "4 Mar 2024", "04-Mar-2024", "Mar 4, 2024", "4 March 2024": the month
// by its English name, as the locales without a numeric short date write it.
std::optional<QDate> namedMonthDate(QStringView text)
{
    static const QStringList months = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    int month = 0;
    QList<int> numbers;
    QList<qsizetype> digits;
    // Splitting on blanks and hyphens turns "04-Mar-2024," into "04", "Mar" and "2024"; trailing
    // commas and points are dropped from each piece.
    for (QStringView word : text.tokenize(u' ', Qt::SkipEmptyParts)) {
        for (QStringView part : word.tokenize(u'-', Qt::SkipEmptyParts)) {
            while (!part.isEmpty() && (part.back() == u',' || part.back() == u'.'))
                part.chop(1);
            if (part.isEmpty())
                continue;
            if (part.front().isLetter()) {
                // The first three letters name the month, so "March" and "Mar." both give 3; a
                // second month word fails.
                const int found = part.size() >= 3 ? int(months.indexOf(part.first(3).toString().toLower())) : -1;
                if (found < 0 || month)
                    return std::nullopt;
                month = found + 1;
                continue;
            }
            qsizetype pos = 0;
            const int number = digitsAt(part, pos, 4);
            if (number < 0 || pos != part.size())
                return std::nullopt;
            numbers << number;
            digits << pos;
        }
    }
    if (!month || numbers.size() != 2)
        return std::nullopt;
    // The first number is the year when it has four digits ("2024 Mar 4"); otherwise the second
    // is, so "4 Mar 24" gives 2024-03-04.
    const int yearAt = digits[0] == 4 ? 0 : 1;
    const int year = digits[yearAt] == 2 ? 2000 + numbers[yearAt] : numbers[yearAt];
    const QDate date(year, month, numbers[1 - yearAt]);
    if (!date.isValid() || (digits[yearAt] != 2 && digits[yearAt] != 4))
        return std::nullopt;
    return date;
}

bool yearFirst(const DateParts &parts)
{
    return parts.firstDigits == 4;
}

} // namespace

std::optional<double> ImportValues::Number(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    for (QChar c : text) {
        // Every other character is dropped, so "€ 1.234,50" and "1,234.50 USD" keep only digits
        // and marks.
        if ((c.isDigit() && c.unicode() < 128) || c == u'.' || c == u',' || c == u'-')
            plain += c;
    }
    if (!std::any_of(plain.cbegin(), plain.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const qsizetype dot = plain.lastIndexOf(u'.');
    const qsizetype comma = plain.lastIndexOf(u',');
    // When both marks appear, the later one is decimal: "2.000,0" loses its points and becomes
    // "2000.0".
    if (dot >= 0 && comma >= 0) {
        const QChar grouping = dot > comma ? u',' : u'.';
        plain.remove(grouping);
        plain.replace(u',', u'.');
    } else if (comma >= 0) {
        // A single comma is decimal, so "1,234" reads as 1.234; several commas, as in "1,234,567",
        // are grouping.
        if (plain.count(u',') == 1)
            plain.replace(u',', u'.');
        else
            plain.remove(u',');
    } else if (dot >= 0 && plain.count(u'.') > 1) {
        plain.remove(u'.');
    }
    bool ok = false;
    // The C locale reads the point as decimal; a stray minus, as in "5-3", fails here.
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> ImportValues::Flag(QStringView text)
{
    text = text.trimmed();
    for (const char *yes : {"yes", "true", "y", "1"}) {
        if (text.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char *no : {"no", "false", "n", "0"}) {
        if (text.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

std::optional<int> ImportValues::TimeOfDay(QStringView text)
{
    text = text.trimmed();
    qsizetype pos = 0;
    int hour = digitsAt(text, pos, 2);
    if (hour < 0 || pos >= text.size() || text[pos] != u':')
        return std::nullopt;
    ++pos;
    const qsizetype minuteStart = pos;
    const int minute = digitsAt(text, pos, 2);
    if (minute < 0 || pos - minuteStart != 2 || minute > 59)
        return std::nullopt;
    int second = 0;
    int msec = 0;
    if (pos < text.size() && text[pos] == u':') {
        ++pos;
        const qsizetype secondStart = pos;
        second = digitsAt(text, pos, 2);
        if (second < 0 || pos - secondStart != 2 || second > 59)
            return std::nullopt;
        if (pos < text.size() && text[pos] == u'.') {
            ++pos;
            const qsizetype fractionStart = pos;
            const int fraction = digitsAt(text, pos, 3);
            if (fraction < 0)
                return std::nullopt;
            // Fraction digits scale to milliseconds: ".5" is 500, ".05" is 50, ".123" is 123; a
            // fourth digit fails.
            msec = fraction * (pos - fractionStart == 1 ? 100 : pos - fractionStart == 2 ? 10 : 1);
        }
    }
    // Points are removed so that "p.m." matches "pm".
    QString rest = text.sliced(pos).trimmed().toString().remove(u'.').toLower();
    if (rest.isEmpty()) {
        if (hour > 23)
            return std::nullopt;
    } else if (rest == QLatin1String("am") || rest == QLatin1String("pm")) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 am becomes hour 0 and 12 pm hour 12; "1:05 PM" gives 13:05, 47100000 ms.
        hour = hour % 12 + (rest == QLatin1String("pm") ? 12 : 0);
    } else {
        return std::nullopt;
    }
    return ((hour * 60 + minute) * 60 + second) * 1000 + msec;
}

std::optional<qint64> ImportValues::Duration(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Without a colon, the text is decimal hours read by Number, which drops other characters, so
    // "1.5 h" gives 5400000; the rounding keeps whole seconds.
    if (!text.contains(u':')) {
        const auto hours = Number(text);
        if (!hours || *hours < 0)
            return std::nullopt;
        return std::llround(*hours * 3600) * 1000;
    }
    qsizetype pos = 0;
    // Up to six hour digits are read, so "26:00:00" passes here. Minutes and seconds may have one
    // or two digits and must stay below 60.
    const int hours = digitsAt(text, pos, 6);
    if (hours < 0 || pos >= text.size() || text[pos] != u':')
        return std::nullopt;
    ++pos;
    const int minutes = digitsAt(text, pos, 2);
    if (minutes < 0 || minutes > 59)
        return std::nullopt;
    int seconds = 0;
    if (pos < text.size() && text[pos] == u':') {
        ++pos;
        seconds = digitsAt(text, pos, 2);
        if (seconds < 0 || seconds > 59)
            return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;
    return ((qint64(hours) * 60 + minutes) * 60 + seconds) * 1000;
}

std::optional<qint64> ImportValues::Seconds(QStringView text)
{
    // A colon means hours and minutes, so "1:30" is 90 minutes, not 90 seconds; a plain "5400.6"
    // rounds to 5401 seconds.
    if (text.contains(u':'))
        return Duration(text);
    const auto seconds = Number(text);
    if (!seconds || *seconds < 0)
        return std::nullopt;
    return std::llround(*seconds) * 1000;
}

TDateOrder ImportValues::HabitualOrder(QStringView text)
{
    const auto parts = dateParts(text);
    if (!parts || yearFirst(*parts))
        return TDateOrder::Unknown;
    return parts->separator == u'/' ? TDateOrder::MonthFirst : TDateOrder::DayFirst;
}

std::optional<QDate> ImportValues::Date(QStringView text, TDateOrder order)
{
    const auto parts = dateParts(text);
    if (!parts)
        return namedMonthDate(text);
    QDate date;
    if (yearFirst(*parts)) {
        if (parts->thirdDigits > 2)
            return std::nullopt;
        date = QDate(parts->first, parts->second, parts->third);
    } else {
        // When the year is last, it has two or four digits; "7/27/22" read month first gives
        // 2022-07-27.
        if (parts->firstDigits > 2 || (parts->thirdDigits != 2 && parts->thirdDigits != 4))
            return std::nullopt;
        const int year = parts->thirdDigits == 2 ? 2000 + parts->third : parts->third;
        date = order == TDateOrder::MonthFirst ? QDate(year, parts->first, parts->second)
                                               : QDate(year, parts->second, parts->first);
    }
    // QDate is invalid for a day that does not exist, such as 31/04/2024.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void ImportValues::TDateOrderVote::Add(QStringView text, int line)
{
    const auto parts = dateParts(text);
    if (!parts || yearFirst(*parts))
        return;
    // The habit comes from the first date that can carry one.
    if (m_habit == TDateOrder::Unknown)
        m_habit = HabitualOrder(text);
    // Only a part above 12 shows the order: "25.03.2024" marks day first, and only the first line
    // of each kind is kept. Equal parts such as 04/04 read the same either way and mark nothing.
    if (parts->first > 12 && parts->second <= 12) {
        if (!m_dayFirstLine)
            m_dayFirstLine = line;
    } else if (parts->second > 12 && parts->first <= 12) {
        if (!m_monthFirstLine)
            m_monthFirstLine = line;
    } else if (parts->first != parts->second) {
        m_ambiguous = true;
    }
}

TDateOrder ImportValues::TDateOrderVote::Decide(TDateOrder chosen) const
{
    if (m_dayFirstLine && m_monthFirstLine)
        throw AppError(QStringLiteral("The dates of the file do not keep one order: line %1 puts the "
                                      "day first, line %2 the month.")
                           .arg(m_dayFirstLine)
                           .arg(m_monthFirstLine));
    if (m_dayFirstLine)
        return TDateOrder::DayFirst;
    if (m_monthFirstLine)
        return TDateOrder::MonthFirst;
    if (chosen != TDateOrder::Unknown)
        return chosen;
    return m_habit == TDateOrder::Unknown ? TDateOrder::DayFirst : m_habit;
}
