/*
 * Checks a database against the program's schema. A connection of its own lists the columns of the
 * user tables from RDB$RELATION_FIELDS. MissingColumns compares them, table by table, with
 * RequiredColumns. ListText shortens the result for a message. The connection is added and removed
 * within tableColumns, so none of it is left once a check returns or throws.
 */
#include "data/databasecheck.h"

#include "core/apperror.h"
#include "core/dbaccount.h"
#include "data/sqlquery.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace DatabaseCheck {

namespace {

// The columns of the user tables in the database at path, by table.
QMap<QString, QStringList> tableColumns(const QString &path)
{
    static const QString ConnectionName = QStringLiteral("DatabaseCheck");
    QMap<QString, QStringList> found;
    QString error;
    {
        // The inner scope ends db before removeDatabase below, so no QSqlDatabase still refers to
        // the connection when Qt removes it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), ConnectionName);
        db.setDatabaseName(path);
        db.setUserName(QLatin1String(DatabaseUser));
        db.setPassword(QLatin1String(DatabasePassword));
        if (db.open()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // TRIM removes the blanks that pad the system table's CHAR names, so they compare with
            // the required names; COALESCE keeps rows whose system flag is null.
            if (query.exec(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME)\r\n"
                                          "FROM RDB$RELATION_FIELDS\r\n"
                                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0\r\n"))) {
                while (query.next())
                    found[query.value(0).toString()] << query.value(1).toString();
            }
            // A fetch that fails partway sets the error too, and the rows read so far are dropped
            // by the throw below.
            if (query.lastError().isValid())
                error = databaseErrorText(query.lastError());
        } else {
            error = databaseErrorText(db.lastError());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    // The error is thrown only after the connection is removed, so a failed check leaves no
    // connection behind under its name.
    if (!error.isEmpty())
        throw AppError(error);
    return found;
}

} // namespace

const QMap<QString, QStringList> &RequiredColumns()
{
    // Built once, on the first call, and shared by every later caller.
    static const QMap<QString, QStringList> columns = {
        {QStringLiteral("CLIENT"),
         {"CL_PK", "CL_NAME", "CL_CONTACT", "CL_ADDRESSLINE1", "CL_ADDRESSLINE2", "CL_SUBURB",
          "CL_STATE", "CL_POSTCODE", "CL_PHONE", "CL_FAX", "CL_MOBILE", "CL_EMAIL",
          "CL_DEFAULTRATE", "CL_NOTES", "CL_CREATEDATE", "CL_UPDATEDATE"}},
        {QStringLiteral("PROJECT"),
         {"PR_PK", "PR_CL", "PR_PR", "PR_NAME", "PR_CODE", "PR_CATEGORY", "PR_DESCRIPTION",
          "PR_STARTDATE", "PR_ENDDATE", "PR_STATUS", "PR_PCTCOMPLETE", "PR_RATE", "PR_NOTES",
          "PR_CREATEDATE", "PR_UPDATEDATE"}},
        {QStringLiteral("TIMESHEET"),
         {"TS_PK", "TS_CL", "TS_PR", "TS_CA", "TS_USER", "TS_STARTDATE", "TS_STARTTIME",
          "TS_ENDDATE", "TS_ENDTIME", "TS_DURATION", "TS_PAUSE", "TS_RATE", "TS_BILLABLE",
          "TS_AMOUNT", "TS_NOTES", "TS_CREATEDATE", "TS_UPDATEDATE"}},
        {QStringLiteral("CATEGORIES"),
         {"CA_PK", "CA_NAME", "CA_ACTIVE", "CA_DESCRIPTION", "CA_CREATEDATE", "CA_UPDATEDATE"}},
    };
    return columns;
}

QStringList MissingColumns(const QString &path)
{
    const QMap<QString, QStringList> found = tableColumns(path);
    QStringList missing;
    const QMap<QString, QStringList> &required = RequiredColumns();
    for (auto table = required.cbegin(); table != required.cend(); ++table) {
        const auto present = found.constFind(table.key());
        // A table that is absent is named once, without its columns; a table that is present adds
        // one name per missing column, as "CLIENT.CL_FAX".
        if (present == found.cend()) {
            missing << table.key();
            continue;
        }
        for (const QString &column : table.value())
            if (!present->contains(column))
                missing << table.key() + QLatin1Char('.') + column;
    }
    return missing;
}

QString ListText(QStringList missing)
{
    constexpr qsizetype Shown = 8;
    // The list is a copy, so the caller's list is untouched. For example, 10 names give the first
    // 8, then "...": nine entries in all. Eight or fewer are joined as they are.
    if (missing.size() > Shown)
        missing = missing.mid(0, Shown) << QStringLiteral("...");
    return missing.join(QStringLiteral(", "));
}

} // namespace DatabaseCheck
