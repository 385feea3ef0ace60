/*
 * Checks the exact SQL text that TSQLFilter builds: joins, the WHERE with its conditions and their
 * prefixes, ordering, date ranges and quote doubling. The helpers in the anonymous namespace build
 * filters the way the report builders, lookups and deletions use them. statementText splits each
 * result at CRLF and compares it line by line with the expected lines. Two further tests check
 * WHERE sharing and false booleans, and that reading the text leaves the filter unchanged.
 */
#include "core/datetimevalue.h"
#include "data/sqlfilterclass.h"

#include <QtTest>

namespace {
double day(int year, int month, int dayOfMonth, double timeOfDay = 0.0)
{
    // Adds a fraction of a day to the date's value, e.g. 0.75 for 18:00 or 0.5 for noon.
    return DateTimeValue::fromDate(QDate(year, month, dayOfMonth)) + timeOfDay;
}

// The statements the report builders, lookups and deletions put together.
QString timesheetReport(double from, double to)
{
    TSQLFilter filter("TIMESHEET");
    filter.AddJoin("PROJECT", "PR_PK", "TS_PR");
    filter.AddJoin("CLIENT", "CL_PK", "TS_CL");
    filter.AddJoin("CATEGORIES", "CA_PK", "TS_CA");
    // An empty name matches everything, as LIKE '%'.
    filter.AddMatch("CL_NAME", "");
    filter.AddMatch("PR_NAME", "", "AND");
    filter.AddBoolean("TS_BILLABLE", true, "AND");
    // This prefix is followed by a blank, unlike the AND( of the other conditions, as the expected
    // text shows.
    filter.AddDateRange("AND", from, to);
    filter.AddOrderBy("CL_NAME,PR_NAME,TS_STARTDATE,TS_STARTTIME", "ASC");
    return filter.GetSelectSQL();
}

QString projectReport(const QString &client, const QString &project)
{
    TSQLFilter filter("PROJECT");
    filter.AddJoin("CLIENT", "CL_PK", "PR_CL");
    filter.AddMatch("CL_NAME", client);
    filter.AddMatch("PR_NAME", project, "AND");
    filter.AddOrderBy("CL_NAME,PR_NAME", "ASC");
    return filter.GetSelectSQL();
}

QString clientReport(const QString &client, const QString &direction = "ASC")
{
    TSQLFilter filter("CLIENT");
    filter.AddMatch("CL_NAME", client);
    filter.AddOrderBy("CL_NAME", direction);
    return filter.GetSelectSQL();
}

QString dateRangeOnly(double from, double to)
{
    TSQLFilter filter("TIMESHEET");
    filter.AddDateRange("", from, to);
    return filter.GetSelectSQL();
}

QString equalsOn(const QString &table, const QString &field, const QString &value, bool remove)
{
    TSQLFilter filter(table);
    filter.AddEquals(field, value);
    return remove ? filter.GetDeleteSQL() : filter.GetSelectSQL();
}

// A range condition without prefix keeps the blank that follows it.
QString oneDayRange(const QString &date)
{
    // A single date spans that day from 00:00:00 to 23:59:59.
    return " (TS_STARTDATE BETWEEN CAST ('" + date + " 00:00:00' AS TIMESTAMP) AND CAST ('" + date
           + " 23:59:59' AS TIMESTAMP))";
}
} // namespace

class TestSQLFilter : public QObject
{
    Q_OBJECT

private slots:
    void statementText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("timesheet report, March 2005, billable")
            << timesheetReport(day(2005, 3, 1), day(2005, 3, 31))
            << QStringList{"SELECT * FROM TIMESHEET",
                           "INNER JOIN PROJECT ON PR_PK = TS_PR",
                           "INNER JOIN CLIENT ON CL_PK = TS_CL",
                           "INNER JOIN CATEGORIES ON CA_PK = TS_CA",
                           "WHERE",
                           "(CL_NAME LIKE '%')",
                           "AND(PR_NAME LIKE '%')",
                           "AND(TS_BILLABLE = 1)",
                           "AND (TS_STARTDATE BETWEEN CAST ('2005-03-01 00:00:00' AS TIMESTAMP) AND "
                           "CAST ('2005-03-31 23:59:59' AS TIMESTAMP))",
                           "ORDER BY CL_NAME,PR_NAME,TS_STARTDATE,TS_STARTTIME ASC"};
        QTest::newRow("project report, empty names")
            << projectReport("", "")
            << QStringList{"SELECT * FROM PROJECT", "INNER JOIN CLIENT ON CL_PK = PR_CL", "WHERE",
                           "(CL_NAME LIKE '%')", "AND(PR_NAME LIKE '%')",
                           "ORDER BY CL_NAME,PR_NAME ASC"};
        QTest::newRow("client report, empty name")
            << clientReport("")
            << QStringList{"SELECT * FROM CLIENT", "WHERE", "(CL_NAME LIKE '%')", "ORDER BY CL_NAME ASC"};
        // An exact name is compared with = and a name with % by LIKE, both through UPPER so that
        // case does not matter.
        QTest::newRow("exact name and typed pattern")
            << projectReport("Acme", "Al%")
            << QStringList{"SELECT * FROM PROJECT", "INNER JOIN CLIENT ON CL_PK = PR_CL", "WHERE",
                           "(UPPER(CL_NAME) = UPPER('Acme'))", "AND(UPPER(PR_NAME) LIKE UPPER('Al%'))",
                           "ORDER BY CL_NAME,PR_NAME ASC"};
        // Without letters, UPPER is left out and a pattern text goes straight to LIKE.
        QTest::newRow("a text without letters is compared as it is")
            << clientReport("42%")
            << QStringList{"SELECT * FROM CLIENT", "WHERE", "(CL_NAME LIKE '42%')", "ORDER BY CL_NAME ASC"};
        // Each single quote in the value is doubled inside the literal.
        QTest::newRow("quotes doubled")
            << clientReport("O'Brien")
            << QStringList{"SELECT * FROM CLIENT", "WHERE", "(UPPER(CL_NAME) = UPPER('O''Brien'))", "ORDER BY CL_NAME ASC"};
        // The direction is appended after a blank even when it is empty.
        QTest::newRow("empty direction keeps the trailing blank")
            << clientReport("Acme", "")
            << QStringList{"SELECT * FROM CLIENT", "WHERE", "(UPPER(CL_NAME) = UPPER('Acme'))", "ORDER BY CL_NAME "};
        // The time fraction 0.75 is dropped, and a missing end date makes the range that one day.
        QTest::newRow("from date only covers that day, time ignored")
            << dateRangeOnly(day(2005, 3, 15, 0.75), 0)
            << QStringList{"SELECT * FROM TIMESHEET", "WHERE", oneDayRange("2005-03-15")};
        // A missing start date likewise covers only the end day, the leap day included.
        QTest::newRow("to date only covers that day")
            << dateRangeOnly(0, day(2024, 2, 29, 0.5))
            << QStringList{"SELECT * FROM TIMESHEET", "WHERE", oneDayRange("2024-02-29")};
        // Two zero dates add no condition, yet WHERE is still written.
        QTest::newRow("no dates add only WHERE")
            << dateRangeOnly(0, 0) << QStringList{"SELECT * FROM TIMESHEET", "WHERE"};
        QTest::newRow("no condition, no WHERE")
            << TSQLFilter("CATEGORIES").GetSelectSQL() << QStringList{"SELECT * FROM CATEGORIES"};
        QTest::newRow("delete of the temporary client")
            << equalsOn("CLIENT", "CL_PK", "{3E709036-D176-4557-BCA3-985BB55CE435}", true)
            << QStringList{"DELETE FROM CLIENT", "WHERE",
                           "(CL_PK = '{3E709036-D176-4557-BCA3-985BB55CE435}')"};
        QTest::newRow("lookup of a key with a quote")
            << equalsOn("PROJECT", "PR_PK", "{A'B}", false)
            << QStringList{"SELECT * FROM PROJECT", "WHERE", "(PR_PK = '{A''B}')"};
    }

    void statementText()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, lines);
        // Every statement ends with CRLF, the last line included; the empty piece after it is
        // removed before comparing.
        QVERIFY2(sql.endsWith("\r\n"), qPrintable(sql));
        QStringList actual = sql.split("\r\n");
        actual.removeLast();
        // No line may hold a lone CR or LF, so lines are joined only by CRLF.
        for (const QString &line : actual)
            QVERIFY2(!line.contains('\n') && !line.contains('\r'), qPrintable(line));
        QCOMPARE(actual, lines);
    }

    void conditionsShareOneWhereAndFalseIsZero()
    {
        TSQLFilter filter("TIMESHEET");
        // The conditions added after EnsureWhere bring no second WHERE.
        filter.EnsureWhere();
        filter.AddBoolean("TS_BILLABLE", false);
        // With both dates zero the range adds nothing, so the next AND follows the boolean
        // directly.
        filter.AddDateRange("AND", 0, 0);
        filter.AddEquals("TS_CA", "{C}", "AND");
        // Lines holds only the WHERE part, without the SELECT head.
        QCOMPARE(filter.Lines(), (QStringList{"WHERE", "(TS_BILLABLE = 0)", "AND(TS_CA = '{C}')"}));
    }

    void askingTwiceGivesTheSameText()
    {
        TSQLFilter filter("CLIENT");
        filter.AddEquals("CL_PK", "{K}");
        const QString first = filter.GetSelectSQL();
        // Building the text leaves the filter unchanged, so a second call yields the same
        // statement.
        QCOMPARE(filter.GetSelectSQL(), first);
    }
};

QTEST_GUILESS_MAIN(TestSQLFilter)
#include "tst_sqlfilter.moc"
