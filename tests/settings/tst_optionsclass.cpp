/*
 * Checks that TProgramOptions writes its options file in a fixed byte form and reads it back. A
 * first Create in an empty folder must write exactly the reference defaults, and a save under a
 * German default locale must round-trip every value byte for byte. A table of handmade files pins
 * down how reading treats letter case, missing elements, malformed values and deep nesting. Each
 * reading case writes its XML into a temporary folder, calls Create, and compares both the
 * AppError message raised (empty when none) and one property's value. cleanup restores the C
 * locale after every test so one test's locale cannot leak into the next.
 */
#include "core/apperror.h"
#include "core/datetimevalue.h"
#include "settings/optionsclass.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

class TestOptions : public QObject
{
    Q_OBJECT

private:
    // Wraps property elements in a TProgramOptions element under a root, with CRLF line ends and
    // the indentation the writer uses. Passing another root tests a missing or different
    // PropFormat attribute.
    static QByteArray document(const QByteArray &properties,
                               const QByteArray &root = "<data PropFormat=\"node\">")
    {
        return root + "\r\n  <TProgramOptions>\r\n" + properties
               + "\r\n  </TProgramOptions>\r\n</data>";
    }

    // The QFile closes when it leaves scope, so the bytes are on disk before the options object
    // opens the same path.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    // QtTest runs this after each test function; valuesSurviveSaveAndLoadUnderAnyLocale switches
    // the default locale to German and must not affect later tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void firstStartWritesTheDefaultsByteForByte()
    {
        QTemporaryDir dir;
        TProgramOptions options(dir.path());
        // No options file exists yet in the fresh folder, so Create writes the defaults rather
        // than reading.
        options.Create();

        QFile written(dir.filePath("zorvant.xml"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile expected(QFINDTESTDATA("data/default_zorvant.xml"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        // The reference file carries @BASEDIR@ because the temporary path differs on every run; it
        // is replaced by the path with a trailing slash, the same form BaseDir returns.
        const QByteArray want = expected.readAll().replace("@BASEDIR@", (dir.path() + "/").toUtf8());
        QCOMPARE(written.readAll(), want);
        QCOMPARE(options.BaseDir(), dir.path() + "/");
    }

    void valuesSurviveSaveAndLoadUnderAnyLocale()
    {
        // German formatting uses a comma as the decimal separator, so 35.5 would come out as
        // "35,5" if the writer formatted numbers by locale; the check below expects a full stop.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QTemporaryDir dir;
        TProgramOptions options(dir.path());
        options.AutoStop = true;
        options.AutoStopTime = 0.0;                    // midnight is not written
        options.DefaultRate = 35.5;
        // The text contains every XML special character plus non-ASCII letters, so the check below
        // covers both entity escaping and UTF-8 encoding.
        options.BottomText = QStringLiteral("Tom & Jerry's <\"best\"> ÄÖÜ");
        options.CompanyName.clear();
        // The 250 milliseconds are kept, so the expected text is 2005-03-01T10:30:05.250.
        options.DefaultDuration = DateTimeValue::fromDateTime(
            QDateTime(QDate(2005, 3, 1), QTime(10, 30, 5, 250)));
        options.SaveOptions();

        QFile file(options.FileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("<DefaultRate>35.5</DefaultRate>"));
        QVERIFY(bytes.contains(
            "<BottomText>Tom &amp; Jerry&apos;s &lt;&quot;best&quot;&gt; \xc3\x84\xc3\x96\xc3\x9c</BottomText>"));
        QVERIFY(bytes.contains("<DefaultDuration>2005-03-01T10:30:05.250</DefaultDuration>"));
        QVERIFY(!bytes.contains("AutoStopTime"));
        // An empty text property is left out of the file entirely, just like a zero time.
        QVERIFY(!bytes.contains("CompanyName"));
        QVERIFY(!bytes.contains("IdleMinutes")); // the default is not written
        // The file ends right after the closing root tag, with no final newline.
        QVERIFY(!bytes.endsWith("\n"));

        // A second object reads the same folder. Comparing its ToXml with the saved bytes proves
        // that the loaded state serializes identically.
        TProgramOptions read(dir.path());
        read.LoadOptions();
        QCOMPARE(read.AutoStop, true);
        QCOMPARE(read.AutoStopTime, 0.0);
        QCOMPARE(read.DefaultRate, 35.5);
        QCOMPARE(read.BottomText, options.BottomText);
        QCOMPARE(read.CompanyName, QString());
        QCOMPARE(read.DefaultDuration, options.DefaultDuration);
        QCOMPARE(read.ToXml(), bytes);
    }

    // xml is the whole file content and error is the expected AppError message, empty for none.
    // property and expected name one value and its text as reading() renders it.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("expected");

        const QByteArray node = "<data PropFormat=\"node\">";
        // Element names match without regard to letter case.
        QTest::newRow("names in any case") << document("    <autostop>1</autostop>\r\n    <LOADPROJECTS>ACTIVE</LOADPROJECTS>")
                                           << "" << "AutoStop" << "true";
        QTest::newRow("missing boolean is false") << document("    <AutoStop>1</AutoStop>")
                                                  << "" << "BackupOnExit" << "false";
        QTest::newRow("missing text is empty") << document("    <AutoStop>1</AutoStop>")
                                               << "" << "LoadProjects" << "";
        // When a file is read, a missing date-time becomes 0 instead of keeping the 18:00 default.
        // reading() renders that as "0" because a zero time has no element in ToXml.
        QTest::newRow("missing date-time is 0") << document("    <AutoStop>1</AutoStop>")
                                                << "" << "AutoStopTime" << "0";
        // A time read without milliseconds is written back with ".000".
        QTest::newRow("time without milliseconds") << document("    <AutoStopTime>17:30:00</AutoStopTime>")
                                                   << "" << "AutoStopTime" << "17:30:00.000";
        QTest::newRow("date alone") << document("    <AutoStopTime>2005-03-01</AutoStopTime>")
                                    << "" << "AutoStopTime" << "2005-03-01";
        QTest::newRow("float with full stop") << document("    <DefaultRate>12.75</DefaultRate>")
                                              << "" << "DefaultRate" << "12.75";
        // Unparsable text gives 0 without any error, unlike inf, nan or overflow below, which
        // raise one.
        QTest::newRow("float that is no number") << document("    <DefaultRate>lots</DefaultRate>")
                                                 << "" << "DefaultRate" << "0";
        QTest::newRow("entities decoded") << document("    <CompanyName>A &amp; B &lt;x&gt;</CompanyName>")
                                          << "" << "CompanyName" << "A & B <x>";
        // With PropFormat "attr", the properties are attributes of the TProgramOptions element.
        QTest::newRow("attribute format")
            << QByteArray("<data PropFormat=\"attr\"><TProgramOptions AutoStop=\"1\" LoadProjects=\"ACTIVE\"/></data>")
            << "" << "LoadProjects" << "ACTIVE";
        QTest::newRow("missing PropFormat reads nodes")
            << document("    <LoadProjects>ACTIVE</LoadProjects>", "<data>") << "" << "LoadProjects" << "ACTIVE";
        // The error is raised before any property is applied, so AutoStop stays false although the
        // file sets it to 1.
        QTest::newRow("auto format refused")
            << document("    <AutoStop>1</AutoStop>", "<data PropFormat=\"auto\">")
            << "Auto PropFormat not allowed here." << "AutoStop" << "false";
        // Reading stops at the bad value. AutoStop comes before it and is already true.
        QTest::newRow("bad boolean")
            << document("    <AutoStop>1</AutoStop>\r\n    <BackupOnExit>yes</BackupOnExit>\r\n    <ConfirmExit>1</ConfirmExit>")
            << "Invalid boolean value (yes)." << "AutoStop" << "true";
        // LoadProjects stays at its default ALL instead of being cleared to the empty text a
        // missing element gives, so properties after the failing one are not touched.
        QTest::newRow("bad boolean keeps the later values")
            << document("    <BackupOnExit>yes</BackupOnExit>") << "Invalid boolean value (yes)."
            << "LoadProjects" << "ALL";
        // 25 is no valid hour, so AutoStopTime keeps its 18:00 default.
        QTest::newRow("bad date-time")
            << document("    <AutoStopTime>25:00:00.000</AutoStopTime>") << "Error in datetime property AutoStopTime"
            << "AutoStopTime" << "18:00:00.000";
        // The missing AutoStopTime has already been reset to 0 when the error on DefaultDuration
        // stops reading.
        QTest::newRow("impossible date")
            << document("    <DefaultDuration>2005-02-30</DefaultDuration>")
            << "Error in datetime property DefaultDuration" << "AutoStopTime" << "0";
        QTest::newRow("infinite rate refused, earlier values read")
            << document("    <AutoStop>1</AutoStop>\r\n    <DefaultRate>inf</DefaultRate>")
            << "Invalid number value (inf) for property DefaultRate." << "AutoStop" << "true";
        // The rate stays 0, the value it had before reading.
        QTest::newRow("infinite rate keeps the previous rate")
            << document("    <DefaultRate>-INF</DefaultRate>")
            << "Invalid number value (-INF) for property DefaultRate." << "DefaultRate" << "0";
        QTest::newRow("nan rate keeps the later values")
            << document("    <DefaultRate>nan</DefaultRate>\r\n    <LoadProjects>ACTIVE</LoadProjects>")
            << "Invalid number value (nan) for property DefaultRate." << "LoadProjects" << "ALL";
        // 1e999 overflows a double and is refused like infinity.
        QTest::newRow("rate beyond any double")
            << document("    <DefaultRate>1e999</DefaultRate>")
            << "Invalid number value (1e999) for property DefaultRate." << "DefaultRate" << "0";
        // The reader must not recurse: a file nested this deep once crashed
        // the program at every start.
        const QByteArray deep = QByteArray("<x>").repeated(75000) + QByteArray("</x>").repeated(75000);
        // 75000 levels of nesting sit inside an unknown element; LoadProjects before them is still
        // read and no error is raised.
        QTest::newRow("deep nesting inside the options")
            << document("    <LoadProjects>ACTIVE</LoadProjects>\r\n    <Other>" + deep + "</Other>")
            << "" << "LoadProjects" << "ACTIVE";
        QTest::newRow("deep nesting without options keeps the defaults")
            << QByteArray("<data PropFormat=\"node\">" + deep + "</data>") << "" << "AutoStopTime"
            << "18:00:00.000";
        // The document is never closed, so nothing is applied: LoadProjects keeps ALL even though
        // its element comes before the unclosed part.
        QTest::newRow("deep nesting never closed keeps the defaults")
            << QByteArray("<data><TProgramOptions><LoadProjects>ACTIVE</LoadProjects>")
                   + QByteArray("<x>").repeated(75000)
            << "" << "LoadProjects" << "ALL";
        // Unlike other numbers, a missing IdleMinutes gives 10, not 0.
        QTest::newRow("idle minutes missing: 10") << document("    <AutoStop>1</AutoStop>")
                                                  << "" << "IdleMinutes" << "10";
        QTest::newRow("idle minutes 0: off") << document("    <IdleMinutes>0</IdleMinutes>")
                                             << "" << "IdleMinutes" << "0";
        // Spaces around the number are ignored.
        QTest::newRow("idle minutes read") << document("    <IdleMinutes> 25 </IdleMinutes>")
                                           << "" << "IdleMinutes" << "25";
        QTest::newRow("idle minutes that are no number")
            << document("    <IdleMinutes>soon</IdleMinutes>")
            << "Invalid number value (soon) for property IdleMinutes." << "IdleMinutes" << "10";
        // Negative minutes are refused with an error and the value stays 10.
        QTest::newRow("negative idle minutes")
            << document("    <IdleMinutes>-5</IdleMinutes>")
            << "Invalid number value (-5) for property IdleMinutes." << "IdleMinutes" << "10";
        // 1441 is one past 24 * 60, the number of minutes in a day; it is refused.
        QTest::newRow("idle minutes past a day")
            << document("    <IdleMinutes>1441</IdleMinutes>")
            << "Invalid number value (1441) for property IdleMinutes." << "IdleMinutes" << "10";
        // The rounding is compared through Billing.Text, which renders it back as read.
        QTest::newRow("billing rounding read") << document("    <BillingRounding>6 nearest</BillingRounding>")
                                               << "" << "BillingRounding" << "6 nearest";
        QTest::newRow("billing rounding missing: none") << document("    <AutoStop>1</AutoStop>")
                                                        << "" << "BillingRounding" << "";
        // Only some increments are accepted; 7 is refused and Billing keeps its empty text.
        QTest::newRow("billing increment not offered")
            << document("    <BillingRounding>7 up</BillingRounding>")
            << "Invalid billing increment (7 up) for property BillingRounding." << "BillingRounding" << "";
        // Text that is not XML raises no error and leaves every default in place.
        QTest::newRow("not XML keeps the defaults") << QByteArray("this is <not xml")
                                                    << "" << "LoadProjects" << "ALL";
        QTest::newRow("no options element keeps the defaults")
            << QByteArray("<data PropFormat=\"node\"><Other/></data>") << "" << "AutoStopTime" << "18:00:00.000";
    }

    void reading()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, error);
        QFETCH(QString, property);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        writeFile(dir.filePath("zorvant.xml"), xml);
        TProgramOptions options(dir.path());
        QString raised;
        // A message left empty means Create raised nothing, which the rows with an empty error
        // column demand.
        try {
            options.Create();
        } catch (const AppError &e) {
            raised = e.message();
        }
        QCOMPARE(raised, error);

        // Date-times are compared through the writer's own text form.
        QString actual;
        if (property == "AutoStop")
            actual = options.AutoStop ? "true" : "false";
        else if (property == "BackupOnExit")
            actual = options.BackupOnExit ? "true" : "false";
        else if (property == "LoadProjects")
            actual = options.LoadProjects;
        else if (property == "CompanyName")
            actual = options.CompanyName;
        else if (property == "IdleMinutes")
            actual = QString::number(options.IdleMinutes);
        else if (property == "BillingRounding")
            actual = options.Billing.Text();
        else if (property == "DefaultRate")
            actual = QString::number(options.DefaultRate);
        else if (property == "AutoStopTime") {
            const QByteArray bytes = options.ToXml();
            const int start = bytes.indexOf("<AutoStopTime>");
            // The offset 14 is the length of "<AutoStopTime>". For example,
            // "<AutoStopTime>18:00:00.000</AutoStopTime>" yields the 12 characters "18:00:00.000".
            actual = start < 0 ? "0"
                               : QString::fromUtf8(bytes.mid(start + 14, bytes.indexOf("</AutoStopTime>") - start - 14));
        }
        QCOMPARE(actual, expected);
    }

    void unwritableFolderRaisesTheFileError()
    {
        QTemporaryDir dir;
        // A base folder below a plain file cannot hold the options file, even for root.
        writeFile(dir.filePath("plainfile"), "x");
        // The folder cannot be created because "plainfile" is a regular file.
        TProgramOptions options(dir.filePath("plainfile/sub"));
        try {
            options.Create();
            QFAIL("no error raised");
        } catch (const AppError &e) {
            QVERIFY2(e.message().startsWith("Cannot create file"), qPrintable(e.message()));
        }
        // After the failure the options keep their defaults, such as LoadProjects ALL.
        QCOMPARE(options.LoadProjects, QString("ALL"));
    }
};

// A QCoreApplication suffices because no widgets are used. The moc file is included because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestOptions)
#include "tst_optionsclass.moc"
