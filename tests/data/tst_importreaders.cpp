/*
 * Checks the import readers: the format each fixture file is recognised as, the fields each format
 * reader fills in, text decoding, CSV splitting and separator detection, the parsing of single
 * values, how the day-and-month order is settled for a whole file, and the errors for bad rows and
 * bad files. Files are read from disk through ImportFormats::ReadFile, while in-memory text goes
 * through ImportFormats::Read or ImportText::Decode. Failures that throw are checked through the
 * text errorOf returns. Times are compared as local QDateTime values, so results do not depend on
 * the machine's zone, except where a source gives UTC.
 */
#include "common/errorof.h"
#include "data/import/csvtokenizer.h"
#include "data/import/harvestreader.h"
#include "data/import/importreader.h"
#include "data/import/importtext.h"
#include "data/import/importvalues.h"

#include <QtTest>

// The import's readers on the fixture file of each format and on the
// awkward cases: encodings, the CSV tokenizer, values, the order of day and
// month, rows that cannot be read and files that cannot be read at all.
class TestImportReaders : public QObject
{
    Q_OBJECT

private:
    // Finds the named file under the import test data folder with QFINDTESTDATA; if it cannot be
    // found, QFINDTESTDATA gives an empty path and the read that follows fails.
    static QString fixture(const QString &name)
    {
        return QFINDTESTDATA("import/" + name);
    }

    // Reads a fixture file with the given choices; the empty default leaves each choice, such as
    // the date order, at its unset value.
    static TImportReading read(const QString &name, const TImportChoices &choices = {})
    {
        return ImportFormats::ReadFile(fixture(name), choices);
    }

    // Builds a QDateTime in the machine's local zone, which is the zone the CSV readers are
    // expected to give wall-clock times in.
    static QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
    }

    // Turns a UTC wall time into local time, so UTC-based records compare equal on a machine in
    // any zone.
    static QDateTime fromUtc(int y, int mo, int d, int h, int mi)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toLocalTime();
    }

    // One minute in milliseconds, the unit of durationMs and pauseMs.
    static constexpr qint64 Minute = 60 * 1000;

private slots:
    // One row per fixture: the format name expected, the number of records read and the number
    // left out; only the JSON interval file leaves one out.
    void eachFormatIsRecognisedFromItsHeader_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("leftOut");
        QTest::newRow("Toggl Track") << "toggl.csv" << "Toggl Track" << 4 << 0;
        QTest::newRow("Clockify") << "clockify.csv" << "Clockify" << 3 << 0;
        QTest::newRow("Harvest") << "harvest.csv" << "Harvest" << 3 << 0;
        QTest::newRow("Kimai") << "kimai.csv" << "Kimai" << 2 << 0;
        QTest::newRow("Timewarrior") << "timewarrior.json" << "Timewarrior" << 2 << 1;
        // Both layouts of the program's own export are expected to report the same format name.
        QTest::newRow("our data export") << "zorvant_data.csv" << "Zorvant Time Tracker" << 2 << 0;
        QTest::newRow("our list export") << "zorvant_list.csv" << "Zorvant Time Tracker" << 2 << 0;
    }

    void eachFormatIsRecognisedFromItsHeader()
    {
        QFETCH(QString, file);
        QFETCH(QString, format);
        QFETCH(int, records);
        QFETCH(int, leftOut);
        // The format is checked first, and every unreadable row is logged before the emptiness
        // check, so a failure shows which line broke and why.
        const TImportReading reading = read(file);
        QCOMPARE(reading.format, format);
        for (const TImportProblem &problem : reading.unreadable)
            qWarning() << problem.line << problem.reason;
        QVERIFY(reading.unreadable.empty());
        QCOMPARE(int(reading.records.size()), records);
        QCOMPARE(int(reading.leftOut.size()), leftOut);
    }

    // Field-by-field checks on the comma-separated fixture, including quoted text, tags, a record
    // past midnight and non-ASCII names.
    void togglKeepsQuotesLineBreaksTextAndNightWork()
    {
        const TImportReading reading = read("toggl.csv");
        const auto &r = reading.records;
        QCOMPARE(r[0].line, 2);
        QCOMPARE(r[0].client, QString("Acme"));
        QCOMPARE(r[0].project, QString("Website"));
        QCOMPARE(r[0].category, QString("Design"));
        QCOMPARE(r[0].notes, QString("Logo, first draft"));
        QCOMPARE(r[0].tags, QStringList({"client", "urgent"}));
        QCOMPARE(r[0].billable, std::optional<bool>(true));
        QCOMPARE(r[0].amount, std::optional<double>(75.0));
        QCOMPARE(r[0].start, local(2024, 3, 4, 9, 0));
        // 9:00 plus 90 minutes; the record's duration is the span in milliseconds.
        QCOMPARE(r[0].durationMs, 90 * Minute);
        QCOMPARE(r[1].notes, QString("He said \"ship it\""));
        // This record ends at 00:45 on the next day and lasts 75 minutes, so it began at 23:30 on
        // 4 March: a span across midnight is kept whole, with no pause.
        QCOMPARE(r[1].end, local(2024, 3, 5, 0, 45));
        QCOMPARE(r[1].durationMs, 75 * Minute);
        QCOMPARE(r[1].pauseMs, 0);
        QCOMPARE(r[2].line, 4);
        QCOMPARE(r[2].client, QString("Café Zoë"));
        QCOMPARE(r[2].project, QString("Ünïcode 🚀"));
        QCOMPARE(r[2].notes, QString("Line one\nline two"));
        // An empty amount field is read as no value, not as zero.
        QVERIFY(!r[2].amount);
        QCOMPARE(r[3].line, 6);
        QVERIFY(r[3].project.isEmpty());
    }

    // The semicolon-separated fixture: decimal commas in numbers, 12-hour times with seconds and a
    // span past midnight.
    void clockifyReadsSemicolonsDecimalCommasAndTwelveHourTimes()
    {
        const TImportReading reading = read("clockify.csv");
        const auto &r = reading.records;
        // 03/13/2024 on line 3 shows that the month comes first, for the
        // whole file.
        QCOMPARE(reading.dateOrder, TDateOrder::MonthFirst);
        QVERIFY(!reading.dateOrderAmbiguous);
        // 10:23:52 with seconds kept, taken from an AM time.
        QCOMPARE(r[0].start, local(2024, 3, 4, 10, 23, 52));
        QCOMPARE(r[0].rate, std::optional<double>(50.0));
        QCOMPARE(r[1].notes, QString("Night shift; on call"));
        QCOMPARE(r[1].tags, QStringList({"ops"}));
        // 11 PM to 1 AM: the end falls on the next calendar day, 14 March.
        QCOMPARE(r[1].start, local(2024, 3, 13, 23, 0));
        QCOMPARE(r[1].end, local(2024, 3, 14, 1, 0));
        QCOMPARE(r[2].start, local(2024, 3, 15, 13, 0));
        QVERIFY(!r[2].amount);
    }

    // This format gives hours per day but no clock times, so the reader lays each day's records
    // one after another from THarvestReader::DayStartHour, in file order.
    void harvestLaysEachDayFromNineInFileOrder()
    {
        const TImportReading reading = read("harvest.csv");
        const auto &r = reading.records;
        QCOMPARE(r[0].start, local(2024, 3, 4, THarvestReader::DayStartHour, 0));
        // The first record ends at 10:30, so it is 1.5 hours long; the second record then starts
        // where the first ended.
        QCOMPARE(r[0].end, local(2024, 3, 4, 10, 30));
        QCOMPARE(r[1].start, local(2024, 3, 4, 10, 30));
        QCOMPARE(r[1].end, local(2024, 3, 4, 12, 30));
        // A new date starts again at the day's first hour instead of carrying on from the day
        // before.
        QCOMPARE(r[2].start, local(2024, 3, 5, 9, 0));
        // startTimeKnown is false because these clock times were made up from the layout, not read
        // from the file.
        QVERIFY(!r[0].startTimeKnown);
        QVERIFY(r[0].invoiced);
        QVERIFY(!r[1].invoiced);
        QCOMPARE(r[0].rate, std::optional<double>(100.0));
        QCOMPARE(r[2].amount, std::optional<double>(2000.0));
        QCOMPARE(r[1].notes, QString("Call with Zoë"));
    }

    // The record runs from 22:30 to 01:15 on the next day: 165 minutes, or 2.75 hours.
    void kimaiCrossesMidnightAndTakesItsRateAsTheAmount()
    {
        const TImportReading reading = read("kimai.csv");
        const auto &r = reading.records;
        QCOMPARE(r[0].client, QString("Acme"));
        QCOMPARE(r[0].category, QString("Development"));
        QCOMPARE(r[0].notes, QString("Release; night"));
        QCOMPARE(r[0].tags, QStringList({"deploy", "release"}));
        QCOMPARE(r[0].start, local(2024, 10, 14, 22, 30));
        QCOMPARE(r[0].end, local(2024, 10, 15, 1, 15));
        QCOMPARE(r[0].durationMs, 165 * Minute);
        // 137.5 is 2.75 hours times the 50.0 rate, the figure this format gives in its rate
        // column.
        QCOMPARE(r[0].amount, std::optional<double>(137.5));
        QCOMPARE(r[0].rate, std::optional<double>(50.0));
        QCOMPARE(r[0].billable, std::optional<bool>(true));
        QCOMPARE(r[1].billable, std::optional<bool>(false));
    }

    // JSON intervals are given in UTC, so the expected times go through fromUtc; an interval with
    // no end is left out, not read as a record.
    void timewarriorConvertsFromUtcAndLeavesRunningIntervalsOut()
    {
        const TImportReading reading = read("timewarrior.json");
        const auto &r = reading.records;
        QCOMPARE(r[0].line, 2);
        QCOMPARE(r[0].start, fromUtc(2024, 10, 14, 7, 15));
        QCOMPARE(r[0].durationMs, 75 * Minute);
        QCOMPARE(r[0].tags, QStringList({"Website", "Design", "urgent"}));
        // Every tag of the interval is kept in order, and tagsMayName is set on the record.
        QVERIFY(r[0].tagsMayName);
        QCOMPARE(r[0].notes, QString("Logo ✏️ \"v2\""));
        QCOMPARE(r[1].start, fromUtc(2024, 10, 14, 23, 0));
        QCOMPARE(r[1].end, fromUtc(2024, 10, 15, 1, 0));
        QCOMPARE(reading.leftOut.front().line, 4);
        QVERIFY(reading.leftOut.front().reason.contains("still running"));
    }

    // The program's own data export carries keys for the record, client, project and category, and
    // a parent project key for sub-projects.
    void ourDataExportCarriesKeysAndBilling()
    {
        const TImportReading reading = read("zorvant_data.csv");
        const auto &r = reading.records;
        QCOMPARE(r[0].key, QString("{11111111-1111-1111-1111-111111111111}"));
        QCOMPARE(r[0].clientKey, QString("{22222222-2222-2222-2222-222222222222}"));
        QCOMPARE(r[0].projectKey, QString("{33333333-3333-3333-3333-333333333333}"));
        QCOMPARE(r[0].categoryKey, QString("{44444444-4444-4444-4444-444444444444}"));
        QCOMPARE(r[0].durationMs, 105 * Minute);
        QCOMPARE(r[0].pauseMs, 15 * Minute);
        QCOMPARE(r[0].rate, std::optional<double>(80.5));
        // 140.875 is the 80.5 rate times 1.75 hours, the 105 minutes of durationMs, while the
        // 15-minute pause is kept apart.
        QCOMPARE(r[0].amount, std::optional<double>(140.875));
        QCOMPARE(r[0].clientRate, std::optional<double>(75));
        QCOMPARE(r[0].notes, QString("Mock-ups, \"final\""));
        QCOMPARE(r[1].project, QString("Landing page"));
        QCOMPARE(r[1].parentProjectKey, QString("{33333333-3333-3333-3333-333333333333}"));
        // The second record ends at 01:00 on 6 March, past midnight.
        QCOMPARE(r[1].end, local(2024, 3, 6, 1, 0));
        QCOMPARE(r[1].billable, std::optional<bool>(false));
    }

    void ourListExportSkipsTitleAndFooterAndReadsWhatTheMachineShowed()
    {
        // An American machine's export: short dates, 12-hour times, and the
        // durations as times of day.
        const TImportReading reading = read("zorvant_list.csv");
        const auto &r = reading.records;
        QCOMPARE(reading.dateOrder, TDateOrder::MonthFirst);
        QCOMPARE(r[0].line, 3);
        QCOMPARE(r[0].start, local(2024, 3, 4, 9, 0));
        QCOMPARE(r[0].durationMs, 105 * Minute);
        QCOMPARE(r[0].pauseMs, 15 * Minute);
        QCOMPARE(r[0].billable, std::optional<bool>(true));
        QCOMPARE(r[1].start, local(2024, 3, 14, 13, 30));
        // A duration written as the time of day 12:30 AM is read as 30 minutes.
        QCOMPARE(r[1].durationMs, 30 * Minute);
        QCOMPARE(r[1].key, QString("{88888888-8888-8888-8888-888888888888}"));
    }

    // Durations as hours, minutes and seconds, full years, unset dates empty.
    void ourListExportReadsDurations()
    {
        const TImportReading reading = read("zorvant_list_durations.csv");
        const auto &r = reading.records;
        QVERIFY(reading.unreadable.empty());
        QCOMPARE(r.size(), size_t(2));
        QCOMPARE(r[0].start, local(2024, 3, 4, 9, 0));
        QCOMPARE(r[0].durationMs, 105 * Minute);
        QCOMPARE(r[0].pauseMs, 15 * Minute);
        // 23:59:59 is 86,399,000 ms, the largest value below the 24-hour limit on a record's
        // duration.
        QCOMPARE(r[1].durationMs, 23 * 60 * Minute + 59 * Minute + 59000);
        QCOMPARE(r[1].pauseMs, qint64(0));
    }

    // The same text is encoded in each form; Decode must both restore it and report the encoding
    // it found.
    void encodingsAreRecognised_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        const QString text = QStringLiteral("Café,Zoë 🚀\n");
        QTest::newRow("UTF-8") << text.toUtf8() << "UTF-8";
        // The UTF-8 byte order mark before the text is dropped and does not show up in the decoded
        // string.
        QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + text.toUtf8() << "UTF-8";
        QByteArray le("\xFF\xFE");
        QByteArray be("\xFE\xFF");
        QByteArray leBare;
        QByteArray beBare;
        // QString iterates UTF-16 code units, so the rocket emoji arrives as its two surrogates,
        // and writing each unit as two bytes gives real UTF-16 in either byte order.
        for (QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            leBare.append(lo).append(hi);
            beBare.append(hi).append(lo);
        }
        QTest::newRow("UTF-16 LE with mark") << le + leBare << "UTF-16";
        QTest::newRow("UTF-16 BE with mark") << be + beBare << "UTF-16";
        // Without a mark, the decoder has to tell UTF-16 from its byte pattern alone, and both
        // byte orders must be found.
        QTest::newRow("UTF-16 LE without mark") << leBare << "UTF-16";
        QTest::newRow("UTF-16 BE without mark") << beBare << "UTF-16";
    }

    void encodingsAreRecognised()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QString found;
        QCOMPARE(ImportText::Decode(bytes, &found), QStringLiteral("Café,Zoë 🚀\n"));
        QCOMPARE(found, encoding);
    }

    // The bytes 0xE9, 0x80, 0x93 and 0x94 are not valid UTF-8, so Decode falls back to
    // Windows-1252, where they are é, €, “ and ”.
    void windows1252IsReadWhenTheTextIsNoUtf8()
    {
        QString found;
        QCOMPARE(ImportText::Decode("Caf\xE9,\x80 5,\x93quoted\x94", &found),
                 QStringLiteral("Café,€ 5,“quoted”"));
        QCOMPARE(found, QString("Windows-1252"));
    }

    void unreadableEncodingsAreReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "The file is empty.";
        // The explicit length keeps the zero bytes, which would otherwise end the C string; the
        // same holds for the binary row.
        QTest::newRow("UTF-32") << QByteArray("\xFF\xFE\x00\x00" "a\0\0\0", 8) << "UTF-32";
        QTest::newRow("binary") << QByteArray("a,b\nPK\x03\x04\0\0\x01\x02\x03\x04\x05\x06", 16)
                                << "line 2 holds a zero byte";
        // 0x81 is neither valid UTF-8 nor assigned in Windows-1252, so no fallback fits, and the
        // error names the line and the byte.
        QTest::newRow("no known encoding") << QByteArray("a,b\nc,d\ne\x81,f\n") << "line 3 holds the byte 0x81";
        QTest::newRow("broken UTF-8 after its mark") << QByteArray("\xEF\xBB\xBF" "a\nb\xC3(\n")
                                                     << "line 2 holds bytes that are not UTF-8";
    }

    void unreadableEncodingsAreReported()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // Decode is expected to throw; contains is used because the error may wrap the listed
        // phrase in more text.
        const QString error = errorOf([&] { ImportText::Decode(bytes); });
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    void tokenizerSplitsRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("quoted separators, doubled quotes, line breaks")
            << "a,\"b,c\",\"d\"\"e\"\r\n\"x\ny\",,z\r\n"
            << QList<QStringList>{{"a", "b,c", "d\"e"}, {"x\ny", "", "z"}} << QList<int>{1, 2};
        QTest::newRow("empty lines and a last line without a break")
            << "a,b\n\n\nc,d" << QList<QStringList>{{"a", "b"}, {"c", "d"}} << QList<int>{1, 4};
        QTest::newRow("carriage returns alone") << "a\rb\r" << QList<QStringList>{{"a"}, {"b"}}
                                                << QList<int>{1, 2};
        // A quote that does not open a field is kept as a plain character, not read as quoting.
        QTest::newRow("a quote inside a plain field") << "5\" disk,x\n"
                                                      << QList<QStringList>{{"5\" disk", "x"}} << QList<int>{1};
    }

    void tokenizerSplitsRecords()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, records);
        QFETCH(QList<int>, lines);
        // The separator is detected from the same text first, as the readers do before tokenizing.
        TCsvTokenizer tokenizer(text, TCsvTokenizer::DetectSeparator(text));
        QStringList fields;
        for (int i = 0; i < records.size(); ++i) {
            QVERIFY(tokenizer.Next(fields));
            QCOMPARE(fields, records[i]);
            // Line() gives the line on which the record just returned begins.
            QCOMPARE(tokenizer.Line(), lines[i]);
        }
        // After the last record, Next must report the end rather than return an empty record.
        QVERIFY(!tokenizer.Next(fields));
    }

    void separatorIsFoundAlsoBelowATitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::newRow("comma") << "a,b,c\n1,2,3\n" << QChar(',');
        // The commas inside numbers must not win over the semicolons that separate the columns.
        QTest::newRow("semicolon with decimal commas") << "a;b;c\n1,5;2,5;3\n" << QChar(';');
        QTest::newRow("tab") << "a\tb\tc\n" << QChar('\t');
        // A first line with no separator, such as a title, does not decide the result; the header
        // below it does.
        QTest::newRow("below a title") << "My title\na;b;c\n" << QChar(';');
        // Separators inside quotes are not counted, so the three quoted commas lose to the two
        // semicolons.
        QTest::newRow("quoted commas do not count") << "\"a,b,c,d\";e;f\n" << QChar(';');
    }

    void separatorIsFoundAlsoBelowATitle()
    {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QCOMPARE(TCsvTokenizer::DetectSeparator(text), separator);
    }

    void values_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // An invalid QVariant means the parser returns no value for the text.
        QTest::addColumn<QVariant>("expected"); // invalid: not readable
        QTest::newRow("number point") << "number" << "1.5" << QVariant(1.5);
        QTest::newRow("number comma") << "number" << "1,5" << QVariant(1.5);
        // In both grouped rows, the later of point and comma acts as the decimal mark and the
        // other as grouping: 2.000,0 is 2000 and 1,234.50 is 1234.5.
        QTest::newRow("number grouped comma decimal") << "number" << "2.000,0" << QVariant(2000.0);
        QTest::newRow("number grouped point decimal") << "number" << "1,234.50" << QVariant(1234.5);
        QTest::newRow("number with currency") << "number" << "€ 12.50" << QVariant(12.5);
        QTest::newRow("number none") << "number" << "abc" << QVariant();
        QTest::newRow("time 24h") << "time" << "13:05" << QVariant(QTime(13, 5));
        QTest::newRow("time seconds") << "time" << "07:05:09" << QVariant(QTime(7, 5, 9));
        QTest::newRow("time pm") << "time" << "1:00 PM" << QVariant(QTime(13, 0));
        QTest::newRow("time am seconds") << "time" << "10:23:52 AM" << QVariant(QTime(10, 23, 52));
        // 12 AM is hour 0 and 12 PM is hour 12, with or without a space before the suffix.
        QTest::newRow("time midnight am") << "time" << "12:15 am" << QVariant(QTime(0, 15));
        QTest::newRow("time noon pm") << "time" << "12:15pm" << QVariant(QTime(12, 15));
        QTest::newRow("time hour 25") << "time" << "25:00" << QVariant();
        // An hour above 12 with a PM suffix is refused, not wrapped around.
        QTest::newRow("time 13 pm") << "time" << "13:00 PM" << QVariant();
        // Durations are milliseconds: 1 h 30 min 15 s is 3,600,000 + 1,800,000 + 15,000 =
        // 5,415,000.
        QTest::newRow("duration clock") << "duration" << "1:30:15" << QVariant(qint64(5415000));
        // Unlike a time of day, a duration may pass 24 hours: 26 hours is 93,600,000 ms.
        QTest::newRow("duration over a day") << "duration" << "26:00:00" << QVariant(qint64(93600000));
        // A bare decimal is in hours: 1,25 is 1.25 hours, or 4,500,000 ms.
        QTest::newRow("duration decimal comma") << "duration" << "1,25" << QVariant(qint64(4500000));
        QTest::newRow("duration bad minutes") << "duration" << "1:75" << QVariant();
        QTest::newRow("date iso") << "date" << "2024-03-04" << QVariant(QDate(2024, 3, 4));
        // Dates are parsed with TDateOrder::DayFirst, so 03/04/2024 is 3 April.
        QTest::newRow("date slashes") << "date" << "03/04/2024" << QVariant(QDate(2024, 4, 3));
        // The two-digit year 22 is read as 2022.
        QTest::newRow("date two-digit year") << "date" << "27.7.22" << QVariant(QDate(2022, 7, 27));
        QTest::newRow("date month name") << "date" << "4 Mar 2024" << QVariant(QDate(2024, 3, 4));
        QTest::newRow("date month name first") << "date" << "Mar 4, 2024" << QVariant(QDate(2024, 3, 4));
        QTest::newRow("date that does not exist") << "date" << "2024-02-30" << QVariant();
        QTest::newRow("date not a date") << "date" << "soon" << QVariant();
    }

    void values()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        QVariant found;
        if (kind == "number") {
            if (const auto v = ImportValues::Number(text))
                found = *v;
        } else if (kind == "time") {
            if (const auto v = ImportValues::TimeOfDay(text))
                found = QTime::fromMSecsSinceStartOfDay(*v);
        } else if (kind == "duration") {
            if (const auto v = ImportValues::Duration(text))
                found = *v;
        } else if (const auto v = ImportValues::Date(text, TDateOrder::DayFirst)) {
            found = *v;
        }
        QCOMPARE(found, expected);
    }

    void dayAndMonthAreDecidedFromTheWholeFile_data()
    {
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("ambiguous");
        const int unknown = int(TDateOrder::Unknown), day = int(TDateOrder::DayFirst),
                  month = int(TDateOrder::MonthFirst);
        // The second date's first part, 25, cannot be a month, which settles day-first for the
        // whole file, including the first date.
        QTest::newRow("a later day above 12") << QStringList{"03/04/2024", "25/04/2024"} << unknown << day << false;
        QTest::newRow("a later month-first date") << QStringList{"03/04/2024", "04/25/2024"} << unknown << month
                                                  << false;
        // When nothing in the file tells the orders apart, slashed dates fall back to month first
        // and the result is flagged as ambiguous.
        QTest::newRow("ambiguous slashes: the month") << QStringList{"03/04/2024", "05/06/2024"} << unknown << month
                                                      << true;
        // Dotted dates fall back to day first instead.
        QTest::newRow("ambiguous dots: the day") << QStringList{"03.04.2024"} << unknown << day << true;
        QTest::newRow("ambiguous, the user's choice") << QStringList{"03/04/2024"} << day << day << true;
        // A date that settles the order overrides the user's choice and clears the ambiguous flag.
        QTest::newRow("the file wins over a choice") << QStringList{"03/04/2024", "13/04/2024"} << month << day
                                                     << false;
        // When day and month are equal, both readings give the same date, so the result is not
        // ambiguous and the slash fallback applies.
        QTest::newRow("same day and month tell nothing") << QStringList{"04/04/2024"} << unknown << month << false;
        // An ISO date has a fixed order and so decides nothing; the reported order is day first
        // and nothing is ambiguous.
        QTest::newRow("ISO dates") << QStringList{"2024-03-04"} << unknown << day << false;
    }

    void dayAndMonthAreDecidedFromTheWholeFile()
    {
        QFETCH(QStringList, dates);
        QFETCH(int, chosen);
        QFETCH(int, order);
        QFETCH(bool, ambiguous);
        // This header is one the reader recognises, with a date column, so each test date becomes
        // one row.
        QString text = "Date,Client,Project,Task,Notes,Hours,Billable?\n";
        for (const QString &date : dates)
            text += date + ",Acme,Web,Design,x,1,Yes\n";
        // The first member of TImportChoices is the date order, used only when the file leaves it
        // open.
        const TImportReading reading = ImportFormats::Read(text, {TDateOrder(chosen)});
        QCOMPARE(int(reading.dateOrder), order);
        QCOMPARE(reading.dateOrderAmbiguous, ambiguous);
        // Every row must still be read whatever the order is, so no date is dropped as unreadable.
        QCOMPARE(reading.records.size(), size_t(dates.size()));
    }

    void datesInBothOrdersRefuseTheFile()
    {
        const QString text = "Date,Client,Project,Task,Notes,Hours,Billable?\n"
                             "13/04/2024,Acme,Web,Design,x,1,Yes\n"
                             "04/13/2024,Acme,Web,Design,x,1,Yes\n";
        QCOMPARE(errorOf([&] { ImportFormats::Read(text); }),
                 QString("The dates of the file do not keep one order: line 2 puts the day first, line 3 the "
                         "month."));
    }

    void rowsThatCannotBeReadNameTheirLineAndReason_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a date that does not exist")
            << "Web,Acme,x,,A,,,,No,2024-02-30,10:00,2024-02-30,11:00,01:00:00,1,0,0"
            << "the start date \"2024-02-30\" is not a date that exists";
        QTest::newRow("an end before its start")
            << "Web,Acme,x,,A,,,,No,2024-03-04,10:00,2024-03-04,09:00,,1,0,0"
            << "the end (2024-03-04 09:00:00) lies before the start (2024-03-04 10:00:00)";
        // 26:00:00 is a valid duration on its own, but a record must be shorter than 24 hours.
        QTest::newRow("a duration over 24 hours")
            << "Web,Acme,x,,A,,,,No,2024-03-04,10:00,2024-03-05,12:00,26:00:00,26,0,0"
            << "the duration of 26:00:00 is 24 hours or more, more than a record holds";
        QTest::newRow("a time that is none") << "Web,Acme,x,,A,,,,No,2024-03-04,25:00,2024-03-04,26:00,,1,0,0"
                                             << "the start time \"25:00\" is not a time of day";
        QTest::newRow("a billable flag that is none")
            << "Web,Acme,x,,A,,,,Maybe,2024-03-04,10:00,2024-03-04,11:00,,1,0,0"
            << "the billable flag \"Maybe\" is neither yes nor no";
        QTest::newRow("a negative rate") << "Web,Acme,x,,A,,,,No,2024-03-04,10:00,2024-03-04,11:00,,1,-5,0"
                                         << "the billable rate \"-5\" is negative";
    }

    void rowsThatCannotBeReadNameTheirLineAndReason()
    {
        QFETCH(QString, row);
        QFETCH(QString, reason);
        const QString text = "Project,Client,Description,Task,User,Group,Email,Tags,Billable,Start Date,Start Time,"
                             "End Date,End Time,Duration (h),Duration (decimal),Billable Rate (USD),"
                             "Billable Amount (USD)\n"
                             "Web,Acme,fine,,A,,,,No,2024-03-04,10:00,2024-03-04,11:00,01:00:00,1,0,0\n"
                             + row + "\n";
        const TImportReading reading = ImportFormats::Read(text);
        // The valid row is read and the bad one is reported under its own line with the exact
        // reason.
        QCOMPARE(reading.records.size(), size_t(1));
        QCOMPARE(reading.unreadable.size(), size_t(1));
        QCOMPARE(reading.unreadable.front().line, 3);
        QCOMPARE(reading.unreadable.front().reason, reason);
    }

    void filesThatCannotBeReadAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Text that is only whitespace counts as an empty file.
        QTest::newRow("empty") << "  \n" << "The file is empty.";
        QTest::newRow("unknown format") << "Name,Age\nAna,3\n" << "The file is in no format the import knows.";
        QTest::newRow("header only") << "Date,Client,Project,Task,Notes,Hours,Billable?\n"
                                     << "The file holds no records.";
        QTest::newRow("unbalanced quotes")
            << "Date,Client,Project,Task,Notes,Hours,Billable?\n2024-03-04,Acme,Web,Design,x,1,Yes\n"
               "2024-03-05,Acme,Web,Design,\"never closed,1,Yes\n2024-03-06,Acme,Web,Design,x,1,Yes\n"
            << "Line 3: a quoted field is never closed";
        QTest::newRow("broken JSON") << "[\n{\"start\":\"20241014T071500Z\",\n\"end\":}\n]"
                                     << "Line 3: the JSON cannot be read";
    }

    void filesThatCannotBeReadAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QString error = errorOf([&] { ImportFormats::Read(text); });
        // startsWith allows the reader to append details after the expected message.
        QVERIFY2(error.startsWith(message), qPrintable(error));
    }

    void aMissingOrTooLargeFileIsRefused()
    {
        // A path that does not exist is refused with a "was not found" message.
        QVERIFY(errorOf([] { ImportText::ReadFile("/nonexistent/file.csv"); }).contains("was not found"));
        QTemporaryFile big;
        QVERIFY(big.open());
        // Resizing to one byte over MaxFileBytes makes a file that is too large without writing
        // any data; the message is expected to give the limit as 100 MB.
        QVERIFY(big.resize(ImportText::MaxFileBytes + 1));
        QVERIFY(errorOf([&] { ImportText::ReadFile(big.fileName()); }).contains("larger than 100 MB"));
    }
};

// The test runs with a QCoreApplication and no GUI; the moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestImportReaders)
#include "tst_importreaders.moc"
