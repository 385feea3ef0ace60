/*
 * Formats report column values as text in the default locale, with numbers written without group
 * separators, so 1234.5 prints as "1234.5" rather than "1,234.5" in an English locale.
 */
#include "core/reportvalues.h"

#include "core/datetimevalue.h"
#include "core/durationformats.h"
#include "core/localeformats.h"

#include <QLocale>

namespace ReportValues {

namespace {
QLocale numberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}
} // namespace

double Days(const QVariant &column)
{
    switch (column.typeId()) {
    case QMetaType::QTime: return DateTimeValue::fromTime(column.toTime());
    case QMetaType::QDate: return DateTimeValue::fromDate(column.toDate());
    case QMetaType::QDateTime: return DateTimeValue::fromDateTime(column.toDateTime());
    default: return column.toDouble();
    }
}

QString Duration(double days)
{
    return DateTimeValue::toTime(days).toString(LongDurationFormat);
}

QString ColumnNumber(const QVariant &column)
{
    if (column.isNull())
        return {};
    return numberLocale().toString(column.toDouble(), 'g', 15);
}

QString FixedTwo(double value)
{
    // Zero, negative and NaN values all fail value > 0 and print as zero: -3 gives "0.00".
    return numberLocale().toString(value > 0 ? value : 0.0, 'f', 2);
}

QString ProjectDate(const QVariant &column)
{
    const QDate date = column.toDate();
    // The origin date stands for an unset project date and prints empty, as a null or invalid date
    // does.
    if (column.isNull() || !date.isValid() || date == DateTimeValue::origin())
        return {};
    return date.toString(LocaleFormats::shortDateFormat());
}

} // namespace ReportValues
