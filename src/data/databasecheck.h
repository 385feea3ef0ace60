#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Looks into a database before the program relies on it: a restored file
// before it replaces the database, a location typed in the options.
namespace DatabaseCheck {

// The program's tables, each with the columns of the schema that creates
// the database.
const QMap<QString, QStringList> &RequiredColumns();

// Opens the database at path with a connection of its own, closed again
// before returning, and names what it lacks of RequiredColumns ("TABLE" or
// "TABLE.COLUMN"); empty for a database of the program. Throws AppError with
// the database layer's text when it cannot be opened or read.
QStringList MissingColumns(const QString &path);

// The missing names for a message: the first few, then "...".
QString ListText(QStringList missing);

} // namespace DatabaseCheck
