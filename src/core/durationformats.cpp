/*
 * Stores the two duration format strings using the locale's time separator as it is at the time of
 * the call.
 */
#include "core/durationformats.h"

#include "core/localeformats.h"

void BuildDurationFormats()
{
    const QString separator = LocaleFormats::timeSeparator();
    LongDurationFormat = QStringLiteral("hh") + separator + QStringLiteral("mm") + separator
                         + QStringLiteral("ss");
    ShortDurationFormat = QStringLiteral("hh") + separator + QStringLiteral("mm");
}
