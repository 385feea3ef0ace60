#pragma once

#include <QString>
#include <QVariant>

// How report values write the columns they print: every report value handler
// (the data module's and the lists' own) formats with these.
namespace ReportValues {

// A date, time or number column as days (a duration or pause read from a
// TIME column is its time of day).
double Days(const QVariant &column);

// A duration or pause of one row in LongDurationFormat ("01:30:00").
QString Duration(double days);

// A number in the column's own text form: its shortest writing with the
// locale's decimal sign; empty for null.
QString ColumnNumber(const QVariant &column);

// Two decimals when above zero, otherwise "0.00" (with the locale's sign).
QString FixedTwo(double value);

// A project date in the locale's short date format; empty when not set (0 or
// null).
QString ProjectDate(const QVariant &column);

} // namespace ReportValues
