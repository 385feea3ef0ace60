/*
 * Wraps one QSqlQuery on the data module's connection. SetSQL drops any prepared query and
 * collected parameters, ParamByName gathers values in a map, and run prepares on first use, binds
 * each gathered value under its name with a colon before it, executes and keeps the result's
 * column description. Open leaves the result to Next and FieldByName; ExecSQL takes the
 * affected-row count, closes, and tells the data module when rows changed. The free helpers each
 * build their own TSQLQuery: NamesByKey reads a two-column result into a hash, and InsertRow and
 * InsertOrUpdateRow build their statement text from a map's keys and bind the map's values.
 */
#include "data/sqlquery.h"

#include "core/apperror.h"
#include "data/comparablekey.h"
#include "data/data.h"

#include <QSqlError>
#include <QSqlRecord>

// Prefers the driver's own message; when that is empty or only blanks, Qt's combined error text is
// used instead.
QString databaseErrorText(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

TSQLQuery::TSQLQuery(TdmData &data) : m_data(data) {}

TSQLQuery::~TSQLQuery() = default;

void TSQLQuery::Close()
{
    if (m_query)
        m_query->finish();
}

void TSQLQuery::SetSQL(const QString &text)
{
    // Dropping the query is what makes the next run prepare again, so a new text never runs
    // through a statement prepared for the old one.
    m_query.reset();
    m_record.clear();
    // Parameters of the previous statement would otherwise be bound to the new one.
    m_params.clear();
    m_text = text;
}

void TSQLQuery::ParamByName(const QString &name, const QVariant &value)
{
    // insert replaces a value already given under the same name, so the last one set wins; names
    // are kept without the colon, which run adds.
    m_params.insert(name, value);
}

void TSQLQuery::ParamsByName(const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        ParamByName(it.key(), it.value());
}

void TSQLQuery::run()
{
    // A statement run again with other parameters is prepared only once.
    if (m_query) {
        // Ends the previous result before the values are bound anew; the prepared statement is
        // kept.
        m_query->finish();
    } else {
        m_query = std::make_unique<QSqlQuery>(m_data.Connection());
        m_query->setForwardOnly(true);
        if (!m_query->prepare(m_text)) {
            const QString error = databaseErrorText(m_query->lastError());
            // The failed query is dropped so that a later run tries to prepare again.
            m_query.reset();
            throw AppError(error);
        }
    }
    // Cleared before exec, so a failed exec leaves no column description of an earlier result for
    // FieldByName.
    m_record.clear();
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        m_query->bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!m_query->exec())
        throw AppError(databaseErrorText(m_query->lastError()));
    // The driver builds the columns' description anew each time it is asked.
    m_record = m_query->record();
}

void TSQLQuery::Open()
{
    run();
}

int TSQLQuery::ExecSQL()
{
    run();
    // The count is read before Close ends the result; only a positive count notifies the data
    // module, so 0, or -1 when the driver cannot tell, notifies nothing.
    const int rows = m_query->numRowsAffected();
    Close();
    if (rows > 0)
        m_data.NoteDataChanged();
    return rows;
}

bool TSQLQuery::Next()
{
    // Before any Open, or after SetSQL, there is no query, and Next reports no rows instead of
    // failing.
    if (!m_query)
        return false;
    if (m_query->next())
        return true;
    // The driver ends a fetch on a read error as it ends it after the last
    // row; only the error tells the two apart. Rows read so far are not the
    // result.
    if (m_query->lastError().isValid())
        throw AppError(databaseErrorText(m_query->lastError()));
    return false;
}

QVariant TSQLQuery::FieldByName(const QString &name) const
{
    if (!m_query)
        return {};
    // Looks the name up in the description run kept; a name that is no column of the result throws
    // instead of giving an empty value.
    const int index = m_record.indexOf(name);
    if (index < 0)
        throw AppError(QStringLiteral("Field '%1' not found").arg(name));
    return m_query->value(index);
}

QHash<QString, QString> NamesByKey(TdmData &data, const QString &sql)
{
    TSQLQuery query(data);
    query.SetSQL(sql);
    query.Open();
    QHash<QString, QString> names;
    while (query.Next())
        names.insert(ComparableKey(query.query().value(0).toString()), query.query().value(1).toString());
    return names;
}

int ExecuteStatement(TdmData &data, const QString &sql, const QVariantMap &params)
{
    TSQLQuery query(data);
    query.SetSQL(sql);
    query.ParamsByName(params);
    return query.ExecSQL();
}

void InsertRow(TdmData &data, const QString &table, const QVariantMap &values)
{
    // A QVariantMap's keys come sorted, and the column list and the placeholder list are built
    // from the same list, so each column stands at the same place as its :column parameter.
    const QStringList columns = values.keys();
    QStringList params;
    for (const QString &column : columns)
        params << QLatin1Char(':') + column;
    ExecuteStatement(data,
                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, columns.join(QStringLiteral(", ")),
                              params.join(QStringLiteral(", "))),
                     values);
}

void InsertOrUpdateRow(TdmData &data, const QString &table, const QString &keyColumn, const QVariantMap &values,
                       const QStringList &keptColumns)
{
    // The key column is only matched in WHERE and the kept columns keep their stored values:
    // values TS_PK, TS_NOTES and TS_CREATEDATE with key TS_PK and TS_CREATEDATE kept give "UPDATE
    // T SET TS_NOTES = :TS_NOTES WHERE TS_PK = :TS_PK".
    QStringList assignments;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key() != keyColumn && !keptColumns.contains(it.key()))
            assignments << QStringLiteral("%1 = :%1").arg(it.key());
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :%3")
                               .arg(table, assignments.join(QStringLiteral(", ")), keyColumn);
    // No row updated means no row has the key; the insert then stores every value, the kept
    // columns included.
    if (ExecuteStatement(data, update, values) == 0)
        InsertRow(data, table, values);
}
