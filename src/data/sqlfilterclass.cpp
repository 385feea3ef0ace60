/*
 * Builds SELECT and DELETE statements on one table from lines added in order: joins, one WHERE
 * line, conditions each in parentheses after a caller's prefix, and ORDER BY lines. statement puts
 * the table name after the first words and each line after it, every one ending in CRLF. Lines
 * come out in the order they were added, so a join must be added before the first condition and an
 * ORDER BY after the last.
 */
#include "data/sqlfilterclass.h"

#include "core/datetimevalue.h"

namespace {
const QString Where = QStringLiteral("WHERE");
const QString LineEnd = QStringLiteral("\r\n");

// A day of a date-time value (its time part ignored), at the given time of day.
QString timestampLiteral(double value, const char *timeOfDay)
{
    // Gives the day as yyyy-MM-dd followed by a space and the given time, quoted as a string
    // literal.
    return TSQLFilter::Quoted(DateTimeValue::toDate(value).toString(QStringLiteral("yyyy-MM-dd"))
                              + QLatin1Char(' ') + QLatin1String(timeOfDay));
}
} // namespace

TSQLFilter::TSQLFilter(const QString &tableName) : m_tableName(tableName) {}

QString TSQLFilter::Quoted(const QString &value)
{
    QString text = value;
    // Doubling single quotes keeps the value one literal: it's becomes 'it''s'.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

void TSQLFilter::EnsureWhere()
{
    // contains compares whole lines, so only a line that is exactly WHERE, in any case, counts,
    // and WHERE is added once however many conditions follow.
    if (!m_lines.contains(Where, Qt::CaseInsensitive))
        m_lines.append(Where);
}

void TSQLFilter::addCondition(const QString &prefix, const QString &field, const QString &op,
                              const QString &operand)
{
    EnsureWhere();
    // The prefix goes in as given and must carry its own space: "AND " with field A gives "AND (A
    // = 'x')".
    m_lines.append(prefix + QLatin1Char('(') + field + op + operand + QLatin1Char(')'));
}

void TSQLFilter::AddEquals(const QString &field, const QString &value, const QString &prefix)
{
    addCondition(prefix, field, QStringLiteral(" = "), Quoted(value));
}

void TSQLFilter::AddBoolean(const QString &field, bool flag, const QString &prefix)
{
    addCondition(prefix, field, QStringLiteral(" = "), flag ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSQLFilter::AddNull(const QString &field, const QString &prefix)
{
    addCondition(prefix, field, QStringLiteral(" IS NULL"), QString());
}

void TSQLFilter::AddMatch(const QString &field, const QString &searchText, const QString &prefix)
{
    // Blanks at either end are no part of a name: one-line fields store none.
    const QString text = searchText.trimmed().isEmpty() ? QStringLiteral("%") : searchText.trimmed();
    // A "%" anywhere selects LIKE; any other text must match exactly.
    const QString op = text.contains(QLatin1Char('%')) ? QStringLiteral(" LIKE ") : QStringLiteral(" = ");
    // Letters match in either case. A text without letters of two cases is
    // compared as it is, so an index on the column still serves it.
    if (text.toUpper() == text.toLower())
        addCondition(prefix, field, op, Quoted(text));
    else
        addCondition(prefix, QStringLiteral("UPPER(") + field + QLatin1Char(')'), op,
                     QStringLiteral("UPPER(") + Quoted(text) + QLatin1Char(')'));
}

void TSQLFilter::AddDateRange(const QString &prefix, double fromDate, double toDate)
{
    EnsureWhere();
    // A value not above 0 counts as absent; one given bound serves for both, so a lone start
    // selects that whole day.
    const bool hasFrom = fromDate > 0;
    const bool hasTo = toDate > 0;
    if (!hasFrom && !hasTo)
        return;
    if (!hasTo)
        toDate = fromDate;
    if (!hasFrom)
        fromDate = toDate;
    // Always on TS_STARTDATE, from 00:00:00 of the first day to 23:59:59 of the last.
    m_lines.append(prefix + QStringLiteral(" (TS_STARTDATE BETWEEN CAST (")
                   + timestampLiteral(fromDate, "00:00:00") + QStringLiteral(" AS TIMESTAMP) AND CAST (")
                   + timestampLiteral(toDate, "23:59:59") + QStringLiteral(" AS TIMESTAMP))"));
}

void TSQLFilter::AddJoin(const QString &table, const QString &keyColumn,
                         const QString &foreignKeyColumn)
{
    m_lines.append(QStringLiteral("INNER JOIN %1 ON %2 = %3").arg(table, keyColumn, foreignKeyColumn));
}

void TSQLFilter::AddOrderBy(const QString &columns, const QString &direction)
{
    m_lines.append(QStringLiteral("ORDER BY %1 %2").arg(columns, direction));
}

QString TSQLFilter::statement(const QString &firstLine) const
{
    // The table name follows the first words directly, so those words end with a space.
    QString text = firstLine + m_tableName + LineEnd;
    for (const QString &line : m_lines)
        text += line + LineEnd;
    return text;
}

QString TSQLFilter::GetSelectSQL() const
{
    return statement(QStringLiteral("SELECT * FROM "));
}

QString TSQLFilter::GetSelectSQL(const QString &columns, bool ordered) const
{
    // Copied into a new filter so this one's lines stay as they are; ORDER BY lines are dropped
    // when ordered is false.
    TSQLFilter search(m_tableName);
    for (const QString &line : m_lines)
        if (ordered || !line.startsWith(QStringLiteral("ORDER BY ")))
            search.m_lines.append(line);
    return search.statement(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM "));
}

QString TSQLFilter::GetDeleteSQL() const
{
    // Uses every line as added, joins and ORDER BY included.
    return statement(QStringLiteral("DELETE FROM "));
}
