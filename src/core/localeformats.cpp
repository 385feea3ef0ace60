/*
 * Reads date and time patterns from the default QLocale and derives the program's forms of them:
 * the separator between hours and minutes, the long time without its time zone and the short time
 * without seconds.
 */
#include "core/localeformats.h"

#include <QLocale>

namespace LocaleFormats {

QString timeSeparator()
{
    // The characters between the hours and the minutes of the short time format.
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // For "HH:mm" the run of hour letters ends at 2 and the m stands at 3, giving ":"; a format
    // with no hour letter or no lower-case m also gives ":".
    qsizetype i = 0;
    while (i < format.size() && format[i].toLower() != u'h')
        ++i;
    while (i < format.size() && format[i].toLower() == u'h')
        ++i;
    const qsizetype start = i;
    while (i < format.size() && format[i] != u'm')
        ++i;
    const QString separator = format.mid(start, i - start);
    if (separator.isEmpty() || i == format.size())
        return QStringLiteral(":");
    return separator;
}

QString shortDateFormat()
{
    return QLocale().dateFormat(QLocale::ShortFormat);
}

} // namespace LocaleFormats

namespace LocaleFormats {

QString longTimeFormat()
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QString shortTimeFormat()
{
    QString format = longTimeFormat();
    const qsizetype seconds = format.indexOf(QLatin1String("ss"));
    if (seconds > 0) {
        // The separator before the seconds goes with them.
        qsizetype start = seconds;
        // For "HH:mm:ss" start walks back from 6 to 5, just after the last m, and three characters
        // go, leaving "HH:mm".
        while (start > 0 && format[start - 1] != u'm')
            --start;
        format.remove(start, seconds + 2 - start);
    }
    return format;
}

} // namespace LocaleFormats
