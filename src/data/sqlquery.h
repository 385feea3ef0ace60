#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class QSqlError;
class TdmData;

// The error text of the database layer.
QString databaseErrorText(const QSqlError &error);

// A query on the data module's connection. Running a statement always follows
// one sequence: close, clear the parameters, clear the text, add the text,
// prepare, then open (SELECT) or execute. The statement is prepared once:
// opening it again with other parameters reuses it until the text changes.
// Errors throw AppError with the database layer's text.
class TSQLQuery
{
public:
    explicit TSQLQuery(TdmData &data);
    ~TSQLQuery();

    void Close(); // ends the open result; the statement stays prepared
    void SetSQL(const QString &text); // close, clear parameters and text, add text
    QString SQL() const { return m_text; }
    void ParamByName(const QString &name, const QVariant &value);
    void ParamsByName(const QVariantMap &params); // each value by its name
    void Open();
    int ExecSQL(); // the number of rows the statement changed

    // Moves to the next row of an open SELECT; false after the last row. A
    // row that cannot be read throws AppError, also after earlier rows.
    bool Next();
    QVariant FieldByName(const QString &name) const;
    QSqlQuery &query() { return *m_query; }

private:
    void run();

    TdmData &m_data;
    QString m_text;
    QVariantMap m_params;
    std::unique_ptr<QSqlQuery> m_query;
    QSqlRecord m_record; // the open result's columns
};

// The second column of a statement's rows by the first, a key as
// ComparableKey gives it ("SELECT CL_PK, CL_NAME FROM CLIENT": the clients'
// names by key), so that a key stored with a blank after it finds its row.
QHash<QString, QString> NamesByKey(TdmData &data, const QString &sql);

// Runs one statement that returns no rows, with its named parameters; returns
// the number of rows it inserted, changed or deleted.
int ExecuteStatement(TdmData &data, const QString &sql, const QVariantMap &params = {});

// Inserts one row into the table: the columns are the map's keys, each
// value bound to its column.
void InsertRow(TdmData &data, const QString &table, const QVariantMap &values);
// The same for a row whose key may be stored already: that row then takes
// the values instead, but for the kept columns.
void InsertOrUpdateRow(TdmData &data, const QString &table, const QString &keyColumn, const QVariantMap &values,
                       const QStringList &keptColumns = {});
