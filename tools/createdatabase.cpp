/*
 * Creates a Firebird database from a path and a list of SQL statements, and splits schema scripts
 * into such statements. A local path must name a file that does not exist yet; its folder is
 * created if needed, and the path is made absolute. A server path is passed on unchanged. The
 * database is created with the fixed account, UTF8 and 8192-byte pages, and then each statement
 * runs in a transaction of its own. If a statement or its transaction fails, the database is
 * dropped again, and the server's messages are returned through error.
 */
#include "createdatabase.h"

#include "core/databasepath.h"
#include "core/dbaccount.h"
#include "schematext.h"

#include <QDir>
#include <QFileInfo>

#include <ibase.h>

namespace CreateDatabase {

namespace {

// fb_interpret moves vector along the status array, one message per call, until it returns 0; the
// messages are joined with newlines.
QString statusText(const ISC_STATUS *status)
{
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS *vector = status;
    while (fb_interpret(buffer, sizeof buffer, &vector))
        lines << QString::fromUtf8(buffer);
    return lines.join(QLatin1Char('\n'));
}

bool failed(const ISC_STATUS *status, QString *error)
{
    // A status array starting with 1 and then a non-zero code holds an error.
    if (status[0] == 1 && status[1] != 0) {
        if (error)
            *error = statusText(status);
        return true;
    }
    return false;
}

} // namespace

QStringList schemaStatements()
{
    return statementsOf(QString::fromUtf8(ZorvantSchemaSql));
}

// Lines are trimmed; blank lines and "--" lines are dropped. A statement ends on a line ending in
// ';', which is cut off: "CREATE TABLE T (", "  A INT", ");" gives "CREATE TABLE T (\nA INT\n)". A
// ';' inside a line does not split. A tail with no ';' still becomes the last statement.
QStringList statementsOf(const QString &script)
{
    QStringList statements;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            statements << current;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

bool isRemote(const QString &path)
{
    return IsServerDatabase(path);
}

bool create(const QString &path, QString *error, const QStringList &statements)
{
    // Local files use the absolute path; server paths stay as given.
    QString name = path;
    if (!isRemote(path)) {
        const QFileInfo info(path);
        if (info.exists()) {
            if (error)
                *error = QStringLiteral("The file %1 already exists.").arg(path);
            return false;
        }
        if (!QDir().mkpath(info.absolutePath())) {
            if (error)
                *error = QStringLiteral("Cannot create the folder %1.").arg(info.absolutePath());
            return false;
        }
        name = info.absoluteFilePath();
    }

    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Single quotes in the name are doubled, so that it stays one SQL string literal.
    const QByteArray create = QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' "
                                             "PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                                  .arg(QString(name).replace(QLatin1Char('\''), QLatin1String("''")),
                                       QLatin1String(DatabaseUser), QLatin1String(DatabasePassword))
                                  .toUtf8();
    // With zero handles, CREATE DATABASE creates the database and attaches db to it; dialect 3.
    isc_dsql_execute_immediate(status, &db, &tr, 0, create.constData(), 3, nullptr);
    if (failed(status, error))
        return false;

    bool ok = true;
    for (const QString &statement : statements) {
        // Each statement gets its own transaction and is committed before the next one runs.
        isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
        if ((ok = !failed(status, error)) == false)
            break;
        const QByteArray sql = statement.toUtf8();
        isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr);
        if ((ok = !failed(status, error)) == false) {
            // The rollback's status goes to a separate array, so error keeps the statement's
            // message.
            ISC_STATUS_ARRAY ignored;
            isc_rollback_transaction(ignored, &tr);
            break;
        }
        isc_commit_transaction(status, &tr);
        if ((ok = !failed(status, error)) == false)
            break;
    }

    ISC_STATUS_ARRAY ignored;
    // On success the database is detached, and a detach failure also returns false. On failure it
    // is dropped, with its status ignored so error keeps the first message.
    if (ok) {
        isc_detach_database(status, &db);
        ok = !failed(status, error);
    } else {
        isc_drop_database(ignored, &db);
    }
    return ok;
}

} // namespace CreateDatabase
