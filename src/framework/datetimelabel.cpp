/*
 * Shows a day-count date-time as text, storing it truncated to whole seconds so that DateTime()
 * returns the value that is displayed.
 */
#include "framework/datetimelabel.h"

#include "core/datetimevalue.h"
#include "core/localeformats.h"

void TDateTimeLabel::SetDateTime(double value)
{
    QDateTime stamp = DateTimeValue::toDateTime(value);
    // Milliseconds are dropped here, so 12:30:15.750 is stored and shown as 12:30:15.
    stamp.setTime(QTime(stamp.time().hour(), stamp.time().minute(), stamp.time().second()));
    m_value = DateTimeValue::fromDateTime(stamp);

    const QString time = stamp.time().toString(ShowSeconds ? LocaleFormats::longTimeFormat()
                                                           : LocaleFormats::shortTimeFormat());
    const QString date = stamp.date().toString(LocaleFormats::shortDateFormat());
    switch (DisplayType) {
    case dtDateTime: setText(date + QLatin1Char(' ') + time); break;
    case dtDate: setText(date); break;
    case dtTime: setText(time); break;
    }
}
