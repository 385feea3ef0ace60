#pragma once

#include <QString>
#include <QStringList>

// Creates an empty zorvantdb.fdb with the program's tables. The program
// itself never creates the database; this is what an installation (and each
// test) makes it from.
namespace CreateDatabase {

// The statements of the schema, in order.
QStringList schemaStatements();
// The statements of an SQL script written as schema.sql is.
QStringList statementsOf(const QString &script);

// Creates the database file at path (its folder is created when missing) and
// runs the schema in it. Fails when the file exists. A path with a server part
// ("host:/path", "host/port:/path") creates the database on that server.
// Returns false and sets error on failure. Other statements than the
// schema's make a database of another version.
bool create(const QString &path, QString *error, const QStringList &statements = schemaStatements());

// Whether a database path names a server's database.
bool isRemote(const QString &path);

} // namespace CreateDatabase
