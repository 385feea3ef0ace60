/*
 * Table-driven checks of BillingRounding. Billed rounds a worked time in milliseconds up, or to
 * the nearest whole increment. BilledDuration does the same on a fraction of a day and stays under
 * a day. TimesheetValues carries the rounded time from a stopped TTimerRun into the stored values.
 * FromText and Text read and write the text form. Each data row gives an increment, a direction,
 * the worked milliseconds and the expected billed milliseconds, and the matching slot fetches them
 * and compares.
 */
#include "core/billingrounding.h"
#include "core/datetimevalue.h"
#include "core/runrecord.h"

#include <QtTest>

// Each increment, up and to the nearest, just below, at and just above its
// boundaries.
class TestBillingRounding : public QObject
{
    Q_OBJECT

    static qint64 ms(int minutes, int seconds = 0) { return (minutes * 60 + seconds) * 1000LL; }

private slots:
    // Every offered increment is probed at its edges. With step 15 going up, ms(15, 1) = 901000
    // bills 1800000, that is 30 minutes. Going to the nearest, half is 450000, so 900000 + 449999
    // stays at 900000 and 1350000 becomes 1800000.
    void billed_data()
    {
        using D = BillingRounding::Direction;
        QTest::addColumn<int>("increment");
        // The direction travels as an int and is cast back to BillingRounding::Direction in
        // billed().
        QTest::addColumn<int>("direction");
        QTest::addColumn<qint64>("worked");
        QTest::addColumn<qint64>("billed");
        // Increment 0 means no rounding, so 7 min 13 s is kept to the millisecond.
        QTest::newRow("none keeps the seconds") << 0 << int(D::Up) << ms(7, 13) << ms(7, 13);
        // Rounding up does not lift zero worked time to a first increment.
        QTest::newRow("nothing worked bills nothing") << 15 << int(D::Up) << qint64(0) << qint64(0);
        for (const int step : {1, 5, 6, 10, 15, 30}) {
            const QByteArray n = QByteArray::number(step);
            const qint64 half = ms(step) / 2;
            QTest::newRow(n + " up: a whole one stays") << step << int(D::Up) << ms(step) << ms(step);
            QTest::newRow(n + " up: a second over") << step << int(D::Up) << ms(step, 1) << ms(2 * step);
            QTest::newRow(n + " up: a millisecond over") << step << int(D::Up) << ms(step) + 1 << ms(2 * step);
            // A single second worked already rounds up to a whole increment.
            QTest::newRow(n + " up: a second worked") << step << int(D::Up) << ms(0, 1) << ms(step);
            QTest::newRow(n + " up: a second short") << step << int(D::Up) << ms(2 * step) - 1000 << ms(2 * step);
            QTest::newRow(n + " nearest: a whole one stays") << step << int(D::Nearest) << ms(step) << ms(step);
            QTest::newRow(n + " nearest: just under the half") << step << int(D::Nearest)
                                                               << ms(step) + half - 1 << ms(step);
            QTest::newRow(n + " nearest: the half goes up") << step << int(D::Nearest)
                                                            << ms(step) + half << ms(2 * step);
            // Going to the nearest, less than half of the first increment bills zero, unlike going
            // up.
            QTest::newRow(n + " nearest: under half of the first") << step << int(D::Nearest)
                                                                   << half - 1 << qint64(0);
        }
    }

    void billed()
    {
        QFETCH(int, increment);
        QFETCH(int, direction);
        QFETCH(qint64, worked);
        QFETCH(qint64, billed);
        const BillingRounding rounding{increment, BillingRounding::Direction(direction)};
        QCOMPARE(rounding.Billed(worked), billed);
    }

    // BilledDuration takes and returns day fractions. Going up to 30 minutes, 70 minutes becomes
    // 90. 23:40 would round to 24:00, but the result is held at 23:59:59, one second short of a
    // day.
    void durationStaysWithinTheDay()
    {
        const BillingRounding up{30, BillingRounding::Direction::Up};
        const double day = DateTimeValue::MSecsPerDay;
        // llround removes the floating-point error of converting the day fraction back to
        // milliseconds.
        QCOMPARE(std::llround(up.BilledDuration(ms(70) / day) * day), ms(90));
        QCOMPARE(std::llround(up.BilledDuration((ms(23 * 60 + 40)) / day) * day), ms(23 * 60 + 59, 59));
    }

    // A timer run stores its worked duration and bills it rounded.
    void aTimerRunBillsTheRoundedTime()
    {
        // 67 minutes at increment 6, to the nearest, is 11 increments plus 1 minute. That is under
        // the 3-minute half, so 1:06 is billed while TS_DURATION keeps 1:07. 1.1 h at rate 40
        // gives the amount 44.
        TTimerRun run;
        const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
        run.Start(start);
        run.Stop(start.addSecs(67 * 60));
        TRunRecord record;
        record.rate = 40;
        record.billable = true;
        const QVariantMap values = TimesheetValues(record, run, start, {6, BillingRounding::Direction::Nearest});
        QCOMPARE(values.value("TS_DURATION").toTime(), QTime(1, 7));
        QCOMPARE(values.value("TS_BILLED").toTime(), QTime(1, 6));
        QCOMPARE(values.value("TS_AMOUNT").toDouble(), 44.0);
    }

    // The text is normalised when written back: case and extra blanks drop. No rounding reads and
    // writes as the empty text, while "0 up" is rejected, as is 7, which is not an offered
    // increment.
    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("written"); // as read back
        QTest::newRow("none") << "" << true << "";
        QTest::newRow("up") << "15 up" << true << "15 up";
        QTest::newRow("nearest, any case and blanks") << " 6  Nearest " << true << "6 nearest";
        QTest::newRow("an increment not offered") << "7 up" << false << "";
        QTest::newRow("no direction") << "15" << false << "";
        QTest::newRow("zero") << "0 up" << false << "";
        QTest::newRow("a word") << "fast up" << false << "";
    }

    void text()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, written);
        const auto read = BillingRounding::FromText(text);
        QCOMPARE(read.has_value(), valid);
        // Text is checked only when FromText produced a value.
        if (read)
            QCOMPARE(read->Text(), written);
    }
};

QTEST_GUILESS_MAIN(TestBillingRounding)
#include "tst_billingrounding.moc"
