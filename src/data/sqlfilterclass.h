#pragma once

#include <QString>
#include <QStringList>

// Builds the text of one SELECT or DELETE statement on one table: inner
// joins, a WHERE section of conditions joined by a prefix word ("AND"), and an
// ORDER BY line. Values are written into the text as quoted literals. The
// builder validates nothing; the database rejects malformed text when the
// caller runs it.
class TSQLFilter
{
public:
    explicit TSQLFilter(const QString &tableName);

    // Adds "WHERE" unless a line already reads so (in any letter case).
    void EnsureWhere();

    // The condition operations call EnsureWhere first; prefix is empty for the
    // first condition and "AND" for the others: AND(PR_NAME = 'Alpha').
    void AddEquals(const QString &field, const QString &value, const QString &prefix = {});
    void AddBoolean(const QString &field, bool flag, const QString &prefix = {});
    // The column holds no value: AND(TS_INVOICE IS NULL).
    void AddNull(const QString &field, const QString &prefix = {});
    // An empty text matches everything ('%'); a text with a percent sign is a
    // LIKE pattern, any other an exact comparison; letters match in either
    // case: (UPPER(CL_NAME) = UPPER('Acme')).
    void AddMatch(const QString &field, const QString &searchText, const QString &prefix = {});
    // TS_STARTDATE within the days of the two date-time values (0 is "not
    // given"; one given date stands for both). No dates: only "WHERE".
    void AddDateRange(const QString &prefix, double fromDate, double toDate);

    // Joins and the order line add no "WHERE": joins go before the first
    // condition, the order line after the last.
    void AddJoin(const QString &table, const QString &keyColumn, const QString &foreignKeyColumn);
    void AddOrderBy(const QString &columns, const QString &direction);

    // The statement, every line ended by CR LF. Asking again gives the same text.
    QString GetSelectSQL() const;
    QString GetDeleteSQL() const;
    // The same search with other columns, without the order line unless
    // ordered: GetSelectSQL("TIMESHEET.TS_PK") lists the keys of the rows it
    // finds.
    QString GetSelectSQL(const QString &columns, bool ordered = false) const;

    QString TableName() const { return m_tableName; }
    const QStringList &Lines() const { return m_lines; }

    // The value in single quotes, every single quote inside it doubled.
    static QString Quoted(const QString &value);

private:
    void addCondition(const QString &prefix, const QString &field, const QString &op,
                      const QString &operand);
    QString statement(const QString &firstLine) const;

    QString m_tableName;
    QStringList m_lines;
};
