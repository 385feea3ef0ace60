/*
 * Drives TReportTotals through Value, the way a report asks for each name, in any letter case. A
 * row name (DURATION, PAUSE, BILLED) prints the row's field and adds it to the group and grand
 * sums. A TOTAL name prints the group sum and starts the next group at zero. A GTOTAL name prints
 * the grand sum. Any other name leaves the output untouched. Fields are read through a callback,
 * so each test feeds fixed values. The C locale is set once for the whole case so the printed
 * times are predictable.
 */
#include "core/durationformats.h"
#include "core/reporttotals.h"

#include <QtTest>

// The one dispatcher of report totals: what each name prints and how the
// group and grand totals add up.
class TestReportTotals : public QObject
{
    Q_OBJECT

private:
    // The locale in force before the case, restored in cleanupTestCase.
    QLocale m_locale;

    // Asks for name on a row of the given duration, pause and amount.
    static QString ask(TReportTotals &totals, const QString &name, const QVariant &duration = {},
                       const QVariant &pause = {}, double amount = 0)
    {
        // A sentinel that shows whether Value wrote the output at all.
        QString value = QStringLiteral("untouched");
        // The reader answers only the three fields the totals use; any other field gets an empty
        // QVariant.
        totals.Value(name, [&](const QString &field) -> QVariant {
            if (field == QLatin1String("TS_DURATION"))
                return duration;
            if (field == QLatin1String("TS_PAUSE"))
                return pause;
            if (field == QLatin1String("TS_AMOUNT"))
                return amount;
            return {};
        }, value);
        return value;
    }

private slots:
    void initTestCase()
    {
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::C));
        BuildDurationFormats();
    }

    void cleanupTestCase()
    {
        QLocale::setDefault(m_locale);
        BuildDurationFormats();
    }

    // Group one adds 10:00 and 20:30 to make 30:30. That is a day or more, so it prints as total
    // hours with blank-padded minutes. Group two adds 1:15, making a grand total of 31:45, which
    // is 31.75/24 of a day. Only the rows of group one carry amounts, and 100 + 205.5 prints as
    // 305.50.
    void groupsAddUpToTheGrandTotal()
    {
        TReportTotals totals;
        QCOMPARE(ask(totals, "DURATION", QTime(10, 0), {}, 100), QString("10:00:00"));
        QCOMPARE(ask(totals, "pause", {}, QTime(0, 10)), QString("00:10:00"));
        QCOMPARE(ask(totals, "duration", QTime(20, 30), {}, 205.5), QString("20:30:00"));
        QCOMPARE(ask(totals, "Pause", {}, QTime(0, 5)), QString("00:05:00"));
        QCOMPARE(ask(totals, "TOTALDURATION"), QString("30:30: 0")); // a day or more: total hours
        QCOMPARE(ask(totals, "TOTALPAUSE"), QString("00:15:00"));
        QCOMPARE(totals.GroupDuration(), 0.0); // the next group starts at zero
        QCOMPARE(ask(totals, "DURATION", QTime(1, 15)), QString("01:15:00"));
        QCOMPARE(ask(totals, "TotalDuration"), QString("01:15:00"));
        QCOMPARE(ask(totals, "GTOTALDURATION"), QString("31:45: 0"));
        QCOMPARE(ask(totals, "GTOTALPAUSE"), QString("00:15:00"));
        QCOMPARE(ask(totals, "GTOTALAMOUNT"), QString("305.50"));
        QCOMPARE(totals.GrandDuration(), 31.75 / 24);
        QCOMPARE(totals.GrandPause(), 0.25 / 24);
    }

    // A record's billed time, or its duration when it has none (stored
    // before billing increments), adds up apart from the durations.
    void billedTimesAddUpWithTheDurationWhereNoneIsStored()
    {
        TReportTotals totals;
        // Feeds only TS_DURATION and TS_BILLED, so the BILLED rows can be seen to fall back on the
        // duration.
        const auto billed = [&totals](const QString &name, const QVariant &duration, const QVariant &time) {
            QString value;
            totals.Value(name, [&](const QString &field) -> QVariant {
                return field == QLatin1String("TS_DURATION") ? duration
                       : field == QLatin1String("TS_BILLED") ? time
                                                               : QVariant();
            }, value);
            return value;
        };
        QCOMPARE(billed("BILLED", QTime(1, 7), QTime(1, 15)), QString("01:15:00"));
        // A null QTime counts as no billed time, so the 0:40 duration is used and the group
        // becomes 1:15 + 0:40 = 1:55.
        QCOMPARE(billed("billed", QTime(0, 40), QVariant(QMetaType::fromType<QTime>())), QString("00:40:00"));
        QCOMPARE(billed("TOTALBILLED", {}, {}), QString("01:55:00"));
        QCOMPARE(billed("BILLED", QTime(0, 1), QTime(0, 15)), QString("00:15:00"));
        QCOMPARE(billed("TotalBilled", {}, {}), QString("00:15:00"));
        // The grand total is 1:55 from the first group plus 0:15 from the second.
        QCOMPARE(billed("GTOTALBILLED", {}, {}), QString("02:10:00"));
        QCOMPARE(totals.GrandDuration(), 0.0); // durations count apart
    }

    // The records' milliseconds count: a total is the sum of the stored
    // times, so 0.6 s three times is 1.8 s, shown as its whole seconds.
    void millisecondsAddUpBeforeTheTotalDropsThem_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("total");
        QTest::newRow("duration") << "DURATION" << "TOTALDURATION";
        QTest::newRow("pause") << "PAUSE" << "TOTALPAUSE";
    }

    // Each 0.6 s row prints 00:00:00, yet the sum of 1.8 s prints 00:00:01. 1000 rows of half a
    // second make 500 s, which is 8:20.
    void millisecondsAddUpBeforeTheTotalDropsThem()
    {
        QFETCH(QString, row);
        QFETCH(QString, total);
        TReportTotals totals;
        const QTime time(0, 0, 0, 600);
        // The same time goes in as duration and pause, so either row name finds its field.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ask(totals, row, time, time), QString("00:00:00"));
        QCOMPARE(ask(totals, total), QString("00:00:01"));
        const QString grand = "G" + total;
        QCOMPARE(ask(totals, grand), QString("00:00:01"));
        // 1 000 rows of half a second: 500 seconds, none lost.
        TReportTotals many;
        for (int i = 0; i < 1000; ++i)
            ask(many, row, QTime(0, 0, 0, 500), QTime(0, 0, 0, 500));
        QCOMPARE(ask(many, total), QString("00:08:20"));
    }

    void aRowWithoutATimePrintsNothingAndAddsNothing()
    {
        TReportTotals totals;
        // A null time gives an empty output, not "untouched", so Value handles the name but adds
        // nothing; the total that follows stays at 00:00:00.
        QCOMPARE(ask(totals, "DURATION", QVariant(QMetaType(QMetaType::QTime))), QString());
        QCOMPARE(ask(totals, "PAUSE", {}, QVariant(QMetaType(QMetaType::QTime))), QString());
        QCOMPARE(ask(totals, "TOTALDURATION"), QString("00:00:00"));
    }

    void otherNamesAreLeftToTheCaller()
    {
        TReportTotals totals;
        // TOTALAMOUNT is not handled, and neither is a longer name such as TOTALDURATIONS or an
        // empty one. None of them add their row's duration either.
        for (const char *name : {"RATE", "TOTALAMOUNT", "PAGEFOOTER", "TOTALDURATIONS", ""})
            QCOMPARE(ask(totals, name, QTime(1, 0), QTime(1, 0), 5), QString("untouched"));
        QCOMPARE(totals.GroupDuration(), 0.0);
    }

    // Reset clears the open group as well as all the grand sums, including the amount.
    void resetStartsEveryTotalAgain()
    {
        TReportTotals totals;
        ask(totals, "DURATION", QTime(1, 0), {}, 10);
        ask(totals, "PAUSE", {}, QTime(0, 1));
        ask(totals, "TOTALDURATION");
        ask(totals, "TOTALPAUSE");
        ask(totals, "DURATION", QTime(1, 0), {}, 10);
        totals.Reset();
        for (double total : {totals.GroupDuration(), totals.GroupPause(), totals.GrandDuration(),
                             totals.GrandPause(), totals.GrandAmount()})
            QCOMPARE(total, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestReportTotals)
#include "tst_reporttotals.moc"
