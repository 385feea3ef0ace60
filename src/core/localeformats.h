#pragma once

#include <QString>

// The locale's formats, read from QLocale() in one place (tests pin the
// locale with QLocale::setDefault).
namespace LocaleFormats {

QString timeSeparator();   // ":" in most locales
QString shortDateFormat(); // QDate format pattern of the locale's short date
QString longTimeFormat();  // the locale's time with seconds, without a time zone
QString shortTimeFormat(); // the same without seconds

} // namespace LocaleFormats
