/*
 * Checks the pieces behind the Summary page. RangeOf turns a period kind, today and the first
 * weekday into a from–to range. StepFor and Bars pick the bar size and list the start date of each
 * bar. HoursMinutes writes milliseconds as hours and minutes. SummaryData::Build folds per-day
 * record groups and runs in progress into totals, stacked bar layers and breakdowns by client and
 * by category. The group helper makes a TSummaryGroup whose keys are the names in braces, with an
 * empty key for no client or category.
 */
#include "core/summarydata.h"
#include "core/summaryperiod.h"

#include <QLocale>
#include <QtTest>

using namespace SummaryPeriod;

// The periods of the Summary page and what it shows of them, from fixed
// groups of records and runs in progress.
class TestSummaryData : public QObject
{
    Q_OBJECT

    static TSummaryGroup group(const QDate &day, const QString &client, const QString &project,
                               const QString &category, bool billable, int records, int minutes,
                               double amount = 0)
    {
        TSummaryGroup g;
        g.day = day;
        // An empty client name gives an empty key, meaning a record with no client; the category
        // works the same way.
        g.clientKey = client.isEmpty() ? QString() : QStringLiteral("{%1}").arg(client);
        g.clientName = client;
        g.projectKey = QStringLiteral("{%1}").arg(project);
        g.projectName = project;
        g.categoryKey = category.isEmpty() ? QString() : QStringLiteral("{%1}").arg(category);
        g.categoryName = category;
        g.billable = billable;
        g.records = records;
        // The multiplication is done in qint64 because minutes * 60000 as an int overflows beyond
        // about 35791 minutes.
        g.msecs = qint64(minutes) * 60000;
        g.amount = amount;
        return g;
    }

private slots:
    // One fixed default locale for the whole case.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // 31 Dec 2026 is a Thursday. A week from Monday runs 28 Dec to 3 Jan across the new year; a
    // week from Sunday runs 27 Dec to 2 Jan, and the week before it 20 to 26 Dec. On Sunday 27 Dec
    // with Monday first, the week ends that day. 2028 is a leap year, so February ends on the
    // 29th.
    void periods_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // Thursday 31 December 2026.
        const QDate thu(2026, 12, 31);
        QTest::newRow("today") << int(Today) << thu << int(Qt::Monday) << thu << thu;
        QTest::newRow("week from Monday") << int(ThisWeek) << thu << int(Qt::Monday) << QDate(2026, 12, 28)
                                          << QDate(2027, 1, 3);
        QTest::newRow("week from Sunday") << int(ThisWeek) << thu << int(Qt::Sunday) << QDate(2026, 12, 27)
                                          << QDate(2027, 1, 2);
        QTest::newRow("last week from Sunday") << int(LastWeek) << thu << int(Qt::Sunday)
                                               << QDate(2026, 12, 20) << QDate(2026, 12, 26);
        QTest::newRow("week on its first day") << int(ThisWeek) << QDate(2026, 12, 27) << int(Qt::Sunday)
                                               << QDate(2026, 12, 27) << QDate(2027, 1, 2);
        QTest::newRow("week on its last day") << int(ThisWeek) << QDate(2026, 12, 27) << int(Qt::Monday)
                                              << QDate(2026, 12, 21) << QDate(2026, 12, 27);
        QTest::newRow("this month") << int(ThisMonth) << QDate(2028, 2, 10) << int(Qt::Monday)
                                    << QDate(2028, 2, 1) << QDate(2028, 2, 29);
        QTest::newRow("last month over new year") << int(LastMonth) << QDate(2027, 1, 15) << int(Qt::Monday)
                                                  << QDate(2026, 12, 1) << QDate(2026, 12, 31);
        QTest::newRow("this year") << int(ThisYear) << thu << int(Qt::Monday) << QDate(2026, 1, 1) << thu;
    }
    void periods()
    {
        QFETCH(int, kind);
        QFETCH(QDate, today);
        QFETCH(int, firstDay);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // Today and the first weekday are passed separately, so the rows need no real clock.
        const Range range = RangeOf(Kind(kind), today, Qt::DayOfWeek(firstDay));
        QCOMPARE(range.from, from);
        QCOMPARE(range.to, to);
    }

    void chosenDays()
    {
        // Given the wrong way round they are put right; one missing is no period.
        const Range swapped = RangeOf(Custom, {}, Qt::Monday, QDate(2026, 5, 9), QDate(2026, 5, 1));
        QCOMPARE(swapped.from, QDate(2026, 5, 1));
        // days() counts both ends: 1 to 9 May is 9 days.
        QCOMPARE(swapped.days(), 9);
        QVERIFY(!RangeOf(Custom, {}, Qt::Monday, QDate(2026, 5, 9), {}).isValid());
    }

    void barsGrowWithThePeriod()
    {
        // A month: a bar a day; a quarter: a bar a week from the week's first
        // day; a year: a bar a month.
        const Range month{QDate(2026, 3, 1), QDate(2026, 3, 31)};
        QCOMPARE(StepFor(month), Days);
        QCOMPARE(Bars(month, Days, Qt::Monday).size(), 31);
        const Range quarter{QDate(2026, 1, 1), QDate(2026, 3, 31)};
        // A quarter gets weekly bars. 1 Jan 2026 is a Thursday, so the first bar starts on Monday
        // 29 Dec 2025 and the last on 30 Mar. 91 days apart, that is 13 weeks, hence 14 bars.
        QCOMPARE(StepFor(quarter), Weeks);
        const QList<QDate> weeks = Bars(quarter, Weeks, Qt::Monday);
        QCOMPARE(weeks.first(), QDate(2025, 12, 29));
        QCOMPARE(weeks.last(), QDate(2026, 3, 30));
        QCOMPARE(weeks.size(), 14);
        const Range year{QDate(2026, 1, 1), QDate(2026, 12, 31)};
        QCOMPARE(StepFor(year), Months);
        QCOMPARE(Bars(year, Months, Qt::Monday).size(), 12);
    }

    void hoursAndMinutes()
    {
        QCOMPARE(HoursMinutes(0), QStringLiteral("0:00"));
        // Leftover seconds are cut off, so 5:32:59.999 shows 5:32. Hours are not capped at 24.
        QCOMPARE(HoursMinutes((5 * 60 + 32) * 60000 + 59999), QStringLiteral("5:32"));
        QCOMPARE(HoursMinutes(qint64(125) * 3600000 + 5 * 60000), QStringLiteral("125:05"));
    }

    // Records are 2 + 1 + 1 + 3 = 7. The group on 5 Oct is outside the week and counts nowhere,
    // and the run adds time but no record. Billable time leaves out Bolt's 45 minutes. The
    // billable amount is 250 + 100 + 50 = 400, without Bolt's 75, and the run adds no amount.
    void figuresAndStackedBars()
    {
        // A week over a month's end (Mon 28 Sep to Sun 4 Oct 2026): three
        // clients, a record outside the week, a non-billable one, and a run
        // in progress on Acme since the Thursday.
        const Range week{QDate(2026, 9, 28), QDate(2026, 10, 4)};
        const QList<TSummaryGroup> groups = {
            group(QDate(2026, 9, 28), "Acme", "Site", "Design", true, 2, 150, 250.0),
            group(QDate(2026, 9, 30), "Acme", "Site", "Build", true, 1, 60, 100.0),
            group(QDate(2026, 9, 30), "Bolt", "App", "Build", false, 1, 45, 75.0),
            group(QDate(2026, 10, 1), "Crane", "Audit", "", true, 3, 30, 50.0),
            group(QDate(2026, 10, 5), "Acme", "Site", "Design", true, 1, 600, 1000.0),
        };
        TWorkInProgress run;
        run.day = QDate(2026, 10, 1);
        run.msecs = 20 * 60000;
        run.billable = true;
        run.clientKey = "{Acme}";
        run.clientName = "Acme";
        run.projectKey = "{Site}";
        run.projectName = "Site";
        run.categoryKey = "{Design}";
        run.categoryName = "Design";

        // The last argument is the number of places that clients keep in the layers and in the
        // client breakdown.
        const TSummary s = SummaryData::Build(groups, {run}, week, Qt::Monday, 2);
        QCOMPARE(s.records, 7);
        QCOMPARE(s.workedMsecs, qint64(150 + 60 + 45 + 30 + 20) * 60000);
        QCOMPARE(s.billableMsecs, qint64(150 + 60 + 30 + 20) * 60000);
        QCOMPARE(s.runningMsecs, qint64(20) * 60000);
        QCOMPARE(s.billableAmount, 400.0);
        QCOMPARE(s.step, Days);
        QCOMPARE(s.bars.size(), 7);

        // Two clients of their own when a third would be the only other:
        // with two places Acme and Bolt stay, Crane alone is shown by name.
        QCOMPARE(s.layers.size(), 4);
        QCOMPARE(s.layers[0].name, QStringLiteral("Acme"));
        // Acme's layer holds only recorded time, on Monday (index 0) and Wednesday (index 2). Its
        // run sits in the separate Running layer on Thursday, index 3.
        QCOMPARE(s.layers[0].msecs, (QVector<qint64>{150 * 60000, 0, 60 * 60000, 0, 0, 0, 0}));
        QCOMPARE(s.layers[1].name, QStringLiteral("Bolt"));
        QCOMPARE(s.layers[2].name, QStringLiteral("Crane"));
        QCOMPARE(s.layers[3].kind, TSummary::Layer::Running);
        QCOMPARE(s.layers[3].msecs[3], qint64(20) * 60000);

        // Each bar's layers add up to the day's hours.
        qint64 stacked = 0;
        for (const auto &layer : s.layers)
            for (qint64 v : layer.msecs)
                stacked += v;
        QCOMPARE(stacked, s.workedMsecs);

        QCOMPARE(s.byClient.size(), 3);
        QCOMPARE(s.byClient[0].name, QStringLiteral("Acme"));
        // Acme's 150 + 60 minutes plus the 20-minute run, with the row flagged as running.
        QCOMPARE(s.byClient[0].msecs, qint64(150 + 60 + 20) * 60000);
        QVERIFY(s.byClient[0].running);
        // Design, with 150 minutes plus the run's 20, comes first. Crane's group with no category
        // comes last under NoneCaption.
        QCOMPARE(s.byCategory[0].name, QStringLiteral("Design"));
        QCOMPARE(s.byCategory.last().name, SummaryData::NoneCaption);
    }

    void theRestIsOther()
    {
        // Five clients, two places: the three smallest gather as Other, in
        // the bars and in the breakdown.
        const Range day{QDate(2026, 6, 1), QDate(2026, 6, 1)};
        QList<TSummaryGroup> groups;
        const QStringList names = {"A", "B", "C", "D", "E"};
        for (int i = 0; i < names.size(); ++i)
            groups << group(day.from, names[i], names[i], "Work", true, 1, 50 - i * 10);
        const TSummary s = SummaryData::Build(groups, {}, day, Qt::Monday, 2);
        QCOMPARE(s.layers.size(), 3);
        QCOMPARE(s.layers[2].kind, TSummary::Layer::Other);
        QCOMPARE(s.layers[2].msecs[0], qint64(30 + 20 + 10) * 60000);
        QCOMPARE(s.byClient.size(), 3);
        QVERIFY(s.byClient[2].other);
        QCOMPARE(s.byClient[2].name, SummaryData::OtherCaption);
        // The Other row is C + D + E = 30 + 20 + 10 = 60 minutes, the same as its layer in the
        // bar.
        QCOMPARE(s.byClient[2].msecs, qint64(60) * 60000);
    }
};

QTEST_GUILESS_MAIN(TestSummaryData)
#include "tst_summarydata.moc"
