/*
 * Checks the duration helpers on values that are fractions of a day (DateTimeValue). RoundToMinute
 * and DropMilliseconds keep only the time of day. ComputeAmount multiplies a scaled rate by a
 * duration, rounding ties to even. DurationText writes long durations with the locale's time
 * separator. ParseStampText reads a digit stamp or reports an error, whose text errorOf captures.
 * Rows that depend on the locale switch the default locale and rebuild the duration formats; init
 * and cleanup restore the previous locale around each test function.
 */
#include "common/errorof.h"
#include "core/datetimevalue.h"
#include "core/durationformats.h"
#include "core/durations.h"

#include <QtTest>

namespace {
// A time of day as a day fraction with no date part, such as 0.5 for noon.
double at(int hour, int minute, int second, int msec = 0)
{
    return DateTimeValue::fromTime(QTime(hour, minute, second, msec));
}

// Hours as a day fraction; unlike minutes(), this also gives values of a day or more.
double hours(double h)
{
    return h / 24.0;
}

// Built through QTime, which wraps at midnight, so this only serves durations under a day.
double minutes(int m)
{
    return DateTimeValue::fromTime(QTime(0, 0).addSecs(m * 60));
}
} // namespace

// The duration helpers: rounding, amounts, the text of long durations and
// date stamps.
class TestDurations : public QObject
{
    Q_OBJECT

private:
    QLocale m_locale;

    // The duration formats are rebuilt after every change of default locale, here and in cleanup.
    void useLocale(const QString &name)
    {
        QLocale::setDefault(QLocale(name));
        BuildDurationFormats();
    }

private slots:
    // Saved before each test so cleanup can restore whatever locale was in force.
    void init() { m_locale = QLocale(); }

    void cleanup()
    {
        QLocale::setDefault(m_locale);
        BuildDurationFormats();
    }

    void roundToMinute_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QTime>("expected");
        // 29.999 s rounds down and exactly 30 s rounds up.
        QTest::newRow("29 s round down") << at(10, 15, 29, 999) << QTime(10, 15);
        QTest::newRow("30 s round up") << at(10, 15, 30) << QTime(10, 16);
        QTest::newRow("a full hour carries") << at(10, 59, 30) << QTime(11, 0);
        QTest::newRow("last minute of the day") << at(23, 59, 29) << QTime(23, 59);
        // 23:59:30 rounds to midnight of the same day fraction, 00:00, not 24:00.
        QTest::newRow("midnight wraps to 00:00") << at(23, 59, 30) << QTime(0, 0);
        QTest::newRow("the date is dropped")
            << DateTimeValue::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(8, 0, 45))) << QTime(8, 1);
    }

    void roundToMinute()
    {
        QFETCH(double, value);
        QFETCH(QTime, expected);
        QCOMPARE(RoundToMinute(value), DateTimeValue::fromTime(expected));
    }

    void dropMillisecondsKeepsTheSecondsOfTheDay()
    {
        // The .999 s is cut off, not rounded, and the date part is dropped as well.
        const double value = DateTimeValue::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(10, 15, 29, 999)));
        QCOMPARE(DropMilliseconds(value), at(10, 15, 29));
    }

    // Rates and amounts carry a factor of 10000, as "90 min at 40" with 400000 giving 600000
    // shows. Ties round to even: rate 3 for 1.5 h is 4.5 and gives 4, while rate 5 gives 7.5 and
    // then 8. 14 times a quarter hour is exactly 3.5 and must give 4.
    void computeAmount_data()
    {
        QTest::addColumn<qint64>("scaledRate");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("expected");
        QTest::newRow("zero rate") << qint64(0) << minutes(90) << 0.0;
        QTest::newRow("zero duration") << qint64(400000) << 0.0 << 0.0;
        QTest::newRow("90 min at 40") << qint64(400000) << minutes(90) << 600000.0;
        QTest::newRow("45 min at 37.5 is 28.125") << qint64(375000) << minutes(45) << 281250.0;
        QTest::newRow("to the nearest: 20 min at 10.0001") << qint64(100001) << minutes(20) << 33334.0;
        QTest::newRow("tie 4.5 to even 4") << qint64(3) << minutes(90) << 4.0;
        QTest::newRow("tie 7.5 to even 8") << qint64(5) << minutes(90) << 8.0;
        QTest::newRow("tie 0.5 to even 0") << qint64(30) << minutes(1) << 0.0;
        QTest::newRow("tie 3.5 that a floating product misses") << qint64(14) << minutes(15) << 4.0;
        QTest::newRow("more than a day") << qint64(10000) << hours(36) << 360000.0;
        QTest::newRow("300 000 000 an hour for an hour") << qint64(3000000000000) << hours(1)
                                                         << 3000000000000.0;
        // 10^16 times 24 hours is 2.4 * 10^17, which still fits a qint64.
        QTest::newRow("the highest rate for a whole day") << qint64(10000000000000000) << hours(24)
                                                          << 240000000000000000.0;
    }

    void computeAmount()
    {
        QFETCH(qint64, scaledRate);
        QFETCH(double, duration);
        QFETCH(double, expected);
        QCOMPARE(ComputeAmount(scaledRate, duration), expected);
    }

    // Under a day the text is a plain time with zero padding. From one day on, the hours are total
    // hours and the minutes and seconds are padded with blanks, so 1 day + 1:03:07 is "25: 3: 7".
    // 1 - 1e-10 is less than a millisecond short of a day and prints as a full day.
    void durationText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("expected");
        QTest::newRow("under a day") << "en_US" << at(23, 59, 59) << "23:59:59";
        QTest::newRow("exactly one day") << "en_US" << 1.0 << "24: 0: 0";
        QTest::newRow("short of a day by less than a millisecond") << "en_US" << 1.0 - 1e-10 << "24: 0: 0";
        QTest::newRow("25:03:07") << "en_US" << 1.0 + at(1, 3, 7) << "25: 3: 7";
        QTest::newRow("100 hours") << "en_US" << hours(100) << "100: 0: 0";
        QTest::newRow("dot separator, under a day") << "fi_FI" << at(7, 30, 0) << "07.30.00";
        QTest::newRow("dot separator, over a day") << "fi_FI" << 1.0 + at(1, 3, 7) << "25. 3. 7";
    }

    void durationText()
    {
        QFETCH(QString, locale);
        QFETCH(double, duration);
        QFETCH(QString, expected);
        useLocale(locale);
        QCOMPARE(DurationText(duration), expected);
    }

    void parseStampText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QDateTime>("expected"); // invalid: a conversion error
        // A default QDateTime is invalid and marks the rows where an error is expected.
        const QDateTime error;
        QTest::newRow("date and time") << "20070315143005" << "YYYYMMDDHHMMSS"
                                       << QDateTime(QDate(2007, 3, 15), QTime(14, 30, 5));
        QTest::newRow("date only") << "20070315" << "YYYYMMDD" << QDateTime(QDate(2007, 3, 15), QTime(0, 0));
        // Text longer than the pattern is read only for the pattern's length, so a stamped file
        // name parses.
        QTest::newRow("read from the start of a file name")
            << "20070315143005_zorvantdb.fbk" << "YYYYMMDD" << QDateTime(QDate(2007, 3, 15), QTime(0, 0));
        // A pattern other than the two shown yields 0 without an error, which is the origin date
        // at midnight.
        QTest::newRow("other pattern gives 0") << "15032007" << "DDMMYYYY"
                                               << QDateTime(DateTimeValue::origin(), QTime(0, 0));
        QTest::newRow("letter among the digits") << "2007031A143005" << "YYYYMMDDHHMMSS" << error;
        QTest::newRow("sign among the digits") << "2007-315143005" << "YYYYMMDDHHMMSS" << error;
        QTest::newRow("impossible date") << "20070230143005" << "YYYYMMDDHHMMSS" << error;
        QTest::newRow("impossible time") << "20070315246000" << "YYYYMMDDHHMMSS" << error;
        QTest::newRow("too short") << "2007031514" << "YYYYMMDDHHMMSS" << error;
    }

    void parseStampText()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QDateTime, expected);
        // -1 is left in place if ParseStampText reports an error and so never assigns.
        double value = -1;
        const QString error = errorOf([&] { value = ParseStampText(text, pattern); });
        if (!expected.isValid()) {
            // The message quotes the text and names the pattern, for example "'2007031514' is not
            // a valid YYYYMMDDHHMMSS date stamp.".
            QCOMPARE(error, "'" + text + "' is not a valid " + pattern + " date stamp.");
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(DateTimeValue::toDateTime(value), expected);
    }
};

QTEST_GUILESS_MAIN(TestDurations)
#include "tst_durations.moc"
