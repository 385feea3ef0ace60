#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// What the user types into a date, time or one-line field, read back as a
// value. Nothing here guesses beyond the forms named: anything else is not
// a value, and the field says so.
namespace TypedEntry {

// A date typed in the field's format, in the locale's short date format or
// as ISO (2026-12-12); a two-digit year is one of this century. Invalid when
// the text is none of these.
QDate ParseDate(const QString &text, const QString &format);

// Hours and minutes of a day: in the field's format, as 02:30, 2:30, 2.30,
// 230 or 2 (two hours). Invalid for an impossible time such as 25:00.
QTime ParseTime(const QString &text, const QString &format);

// One line of text: line breaks and tabs become spaces.
QString SingleLine(const QString &text);

// What a one-line field stores: one line, without blanks at either end.
QString OneLine(const QString &text);

} // namespace TypedEntry
