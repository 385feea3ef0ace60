/*
 * Exercises the report engine directly. The tests cover layout parsing and its error messages,
 * band placement and page breaks, nested groups and column formats, and the order in which the
 * value handler is asked. They also cover the preview's find, zoom, PDF export and print actions,
 * cancelling long work, and the shipped layouts. Helpers in the anonymous namespace build layouts
 * from XML band snippets, fill in-memory rows and collect the texts placed on every page. Each
 * test sets a layout, a data source and optionally a value handler or fake clock on a TReport,
 * then calls PrepareReport or ShowReport with a FakePrompter that records messages, dialogs and
 * progress.
 */
#include "core/apperror.h"
#include "common/fakeclock.h"
#include "common/fakeprompter.h"
#include "reports/engine/report.h"
#include "reports/engine/reportpreview.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A layout of A4 pages with 10 mm margins and the given bands.
TReportLayout layoutOf(const QString &bands)
{
    // The layout sets no margin attributes, so the 10 mm margins these tests assume are the
    // parser's defaults.
    const QString xml = QStringLiteral(R"(<report name="Test"><page size="A4"/>%1</report>)").arg(bands);
    return TReportLayout::Parse(xml.toUtf8(), QStringLiteral("test.frf"));
}

// One text 150 mm wide and 5 mm high inside a band of the given height, 6 mm unless given. The
// text goes into the XML as it stands, so callers write &lt; and &gt; for angle brackets.
QString band(const QString &element, const QString &text, double height = 6)
{
    return QStringLiteral(R"(<%1 height="%2"><text width="150" height="5">%3</text></%1>)")
        .arg(element)
        .arg(height)
        .arg(text);
}

// Rows of one column N: "Row 0", "Row 1", ...
TMemoryDataSource numberedRows(int count)
{
    TMemoryDataSource rows({QStringLiteral("N")});
    for (int i = 0; i < count; ++i)
        rows.AddRow({QStringLiteral("Row %1").arg(i)});
    return rows;
}

QStringList allTexts(const TReportDocument &document)
{
    QStringList texts;
    for (int page = 0; page < document.PageCount(); ++page)
        texts << document.Page(page).Texts();
    return texts;
}

QString layoutFolder()
{
    return QStringLiteral(ZORVANT_SOURCE_DIR "/resources/reports/");
}

// Drops every whitespace character, so text that wrapping split into lines can be compared with
// its source whatever the line breaks were.
QString withoutBlanks(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// About 9 000 characters of words in paragraphs.
QString longNote()
{
    // Repeats the sentence's words and appends i % 97 to each, so the first word is "The0" and
    // neighbouring lines differ. Every 120th word ends with a newline instead of a space, and the
    // loop stops as soon as the note reaches 9000 characters.
    const QStringList words = QStringLiteral("The client asked for a thorough review of the quarterly figures, "
                                             "so we went through every invoice (twice) and compared them "
                                             "with the bank statements; three of them were wrong.")
                                  .split(u' ');
    QString note;
    for (int i = 0; note.size() < 9000; ++i) {
        note += words[i % words.size()] + QStringLiteral("%1").arg(i % 97);
        note += i % 120 == 119 ? u'\n' : u' ';
    }
    return note;
}

// Slack for comparing millimetre positions computed in floating point.
constexpr double Tolerance = 0.001; // millimetres

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    // US English makes the short date of 2 March 2026 print as 3/2/26, as the expected texts
    // assume. The default goes back to C afterwards.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void handlerAskedOncePerEvaluationInOrder();
    void longReportRepeatsPageBandsAndCountsPages();
    void nestedGroups_data();
    void nestedGroups();
    void columnFormats_data();
    void columnFormats();
    void brokenLayoutGivesClearError_data();
    void brokenLayoutGivesClearError();
    void previewExportsPdfThroughPrompter();
    void previewFindsTextOnLaterPage();
    void cancelledPreparationShowsNothing();
    void cancelledPdfLeavesNoFile_data();
    void cancelledPdfLeavesNoFile();
    void printWithoutDefaultPrinterReportsError();
    void longNoteContinuesOnFollowingPages_data();
    void longNoteContinuesOnFollowingPages();
    void wrappingTextKeepsToItsBoxUnlessItGrows_data();
    void wrappingTextKeepsToItsBoxUnlessItGrows();
    void groupFooterTakesTheLastRowAlong();
    void groupBandsStayWithTheirRows_data();
    void groupBandsStayWithTheirRows();
    void shippedLayouts_data();
    void shippedLayouts();
    void timesheetTotalsFitUpToTenMillionHours_data();
    void timesheetTotalsFitUpToTenMillionHours();
};

void TestReportEngine::handlerAskedOncePerEvaluationInOrder()
{
    // Durations in minutes; two clients: 02:30 in two rows, then 23:00.
    TMemoryDataSource rows({QStringLiteral("CL_NAME"), QStringLiteral("TS_DURATION")});
    rows.AddRow({QStringLiteral("Acme"), 90});
    rows.AddRow({QStringLiteral("Acme"), 60});
    rows.AddRow({QStringLiteral("Zenith"), 1380});

    // The group footer is evaluated with the last row of its group still current (TOTALDURATION@1
    // for Acme) and before the next row's data band. That order is what lets a handler sum rows
    // and reset at the footer.
    TReport report;
    report.SetLayout(layoutOf(band(QStringLiteral("data"), QStringLiteral("[duration]"))
                              + QStringLiteral(R"(<group condition="[CL_NAME]">)")
                              + band(QStringLiteral("footer"), QStringLiteral("[CL_NAME] [TOTALDURATION]"))
                              + QStringLiteral("</group>")
                              + band(QStringLiteral("summary"), QStringLiteral("[GTOTALDURATION]"))));
    report.SetDataSource(&rows);
    QStringList asked;
    int group = 0;
    int grand = 0;
    // Sums each placed row into group, then at each footer adds group into grand and resets it
    // with std::exchange. Acme gives 90 + 60 = 150, Zenith 1380, and the grand total 150 + 1380 =
    // 1530.
    report.SetValueHandler([&](const QString &name, QString &value) {
        // Each request is logged as name@row, so the check shows both the order and which row was
        // current.
        asked << name + QLatin1Char('@') + QString::number(report.CurrentRow());
        // The data band asks lowercase "duration"; toUpper makes the branch match whatever the
        // case.
        if (name.toUpper() == u"DURATION") {
            group += report.FieldValue(QStringLiteral("TS_DURATION")).toInt();
            value = QString::number(report.FieldValue(QStringLiteral("TS_DURATION")).toInt());
        } else if (name == u"TOTALDURATION") {
            grand += group;
            value = QString::number(std::exchange(group, 0));
        } else if (name == u"GTOTALDURATION") {
            value = QString::number(grand);
        }
    });

    report.PrepareReport();

    QCOMPARE(asked, QStringList({"duration@0", "duration@1", "TOTALDURATION@1", "duration@2",
                                 "TOTALDURATION@2", "GTOTALDURATION@2"}));
    QCOMPARE(allTexts(report.Document()),
             QStringList({"90", "60", "Acme 150", "1380", "Zenith 1380", "1530"}));
    // Once preparation is over, no row is current.
    QCOMPARE(report.CurrentRow(), -1);
}

void TestReportEngine::longReportRepeatsPageBandsAndCountsPages()
{
    TMemoryDataSource rows({QStringLiteral("N")});
    for (int i = 0; i < 100; ++i)
        rows.AddRow({i});
    TReport report;
    // A page has 297 - 20 mm of margins = 277 mm. The first page loses 6 mm each to title, page
    // header, group header and page footer, leaving 253 mm for 25 rows of 10 mm. Later pages drop
    // the title and also fit 25 rows, so 100 rows need at least 4 pages. The group condition names
    // no field, so one group covers all rows and its repeated header opens every page.
    report.SetLayout(layoutOf(band(QStringLiteral("title"), QStringLiteral("Title"))
                              + band(QStringLiteral("pageheader"), QStringLiteral("Header"))
                              + QStringLiteral(R"(<group condition="all"><header height="6" repeat="true">)"
                                               R"(<text width="50" height="5">Group</text></header></group>)")
                              + band(QStringLiteral("data"), QStringLiteral("[N]"), 10)
                              + band(QStringLiteral("pagefooter"),
                                     QStringLiteral("[FOOTER] Page [PAGE] of [PAGES]"))));
    report.SetDataSource(&rows);
    int footersAsked = 0;
    // FOOTER is counted per request. The checks below expect one request per page, and the number
    // in each footer shows the requests follow page order.
    report.SetValueHandler([&](const QString &name, QString &value) {
        if (name == u"FOOTER")
            value = QStringLiteral("Footer%1").arg(++footersAsked);
    });

    report.PrepareReport();

    const TReportDocument &document = report.Document();
    const int pages = document.PageCount();
    QVERIFY(pages >= 4);
    QCOMPARE(footersAsked, pages);
    QStringList printedRows;
    for (int page = 0; page < pages; ++page) {
        QStringList texts = document.Page(page).Texts();
        // Each page ends with its footer carrying that page's number and the final page count, so
        // PAGES is already known when footers are filled. The title appears only on page 1; the
        // page header and repeated group header appear on every page.
        QCOMPARE(texts.takeLast(), QStringLiteral("Footer%1 Page %1 of %2").arg(page + 1).arg(pages));
        if (page == 0)
            QCOMPARE(texts.takeFirst(), QStringLiteral("Title"));
        QCOMPARE(texts.takeFirst(), QStringLiteral("Header"));
        QCOMPARE(texts.takeFirst(), QStringLiteral("Group"));
        QVERIFY(!texts.isEmpty());
        for (const TReportPage::Run &run : document.Page(page).Runs())
            QVERIFY(run.y + run.height <= document.PaperSize().height() - 10 + 0.01);
        printedRows << texts;
    }
    QStringList expected;
    for (int i = 0; i < 100; ++i)
        expected << QString::number(i);
    // Every row is printed exactly once and in order across the page breaks.
    QCOMPARE(printedRows, expected);
}

void TestReportEngine::nestedGroups_data()
{
    // Each row string is split at '/' into OUTER and INNER. In the expected text a header prints
    // <X, a footer X> and each data row a dot. For A/x, A/x, A/y, B/y the inner group closes and
    // reopens on x to y inside A, and the change to B closes both groups.
    QTest::addColumn<QStringList>("rows"); // "outer/inner"
    QTest::addColumn<QString>("printed");

    QTest::newRow("inner group changes within the outer")
        << QStringList({"A/x", "A/x", "A/y", "B/y"})
        << "<A <x . . x> <y . y> A> <B <y . y> B>";
    QTest::newRow("outer change closes and reopens the inner group")
        << QStringList({"A/x", "B/x"}) << "<A <x . x> A> <B <x . x> B>";
    QTest::newRow("one row") << QStringList({"A/x"}) << "<A <x . x> A>";
    // With no rows, no group band is printed at all.
    QTest::newRow("no rows") << QStringList() << "";
}

void TestReportEngine::nestedGroups()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, printed);

    TMemoryDataSource source({QStringLiteral("OUTER"), QStringLiteral("INNER")});
    for (const QString &row : rows)
        source.AddRow({row.section(u'/', 0, 0), row.section(u'/', 1, 1)});
    TReport report;
    // The data band comes after the group elements in the XML, yet the expected output prints it
    // inside the innermost group.
    report.SetLayout(layoutOf(QStringLiteral(R"(<group condition="[OUTER]">)")
                              + band(QStringLiteral("header"), QStringLiteral("&lt;[OUTER]"))
                              + QStringLiteral(R"(<group condition="[INNER]">)")
                              + band(QStringLiteral("header"), QStringLiteral("&lt;[INNER]"))
                              + band(QStringLiteral("footer"), QStringLiteral("[INNER]&gt;"))
                              + QStringLiteral("</group>")
                              + band(QStringLiteral("footer"), QStringLiteral("[OUTER]&gt;"))
                              + QStringLiteral("</group>") + band(QStringLiteral("data"), QStringLiteral("."))));
    report.SetDataSource(&source);

    report.PrepareReport();

    QCOMPARE(allTexts(report.Document()).join(u' '), printed);
}

void TestReportEngine::columnFormats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("printed");

    // Under the US locale a date prints as a short date, and a time as hh:mm with the seconds
    // dropped, not rounded: 09:05:59 gives 09:05. A date-time at midnight prints as its date
    // alone, and a typed null as an empty string.
    QTest::newRow("date: short date") << QVariant(QDate(2026, 3, 2)) << "3/2/26";
    QTest::newRow("time: hh:mm") << QVariant(QTime(9, 5, 59)) << "09:05";
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 3, 2), QTime(14, 30))) << "3/2/26 14:30";
    QTest::newRow("midnight: date only") << QVariant(QDateTime(QDate(2026, 3, 2), QTime(0, 0))) << "3/2/26";
    QTest::newRow("number") << QVariant(37.5) << "37.5";
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double)) << "";
    QTest::newRow("text") << QVariant(QStringLiteral("Acme")) << "Acme";
}

void TestReportEngine::columnFormats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, printed);

    TMemoryDataSource source({QStringLiteral("V")});
    source.AddRow({value});
    TReport report;
    // The layout names the field [v] while the column is V, so field lookup ignores case. The
    // parentheses show that an empty value leaves nothing between them.
    report.SetLayout(layoutOf(band(QStringLiteral("data"), QStringLiteral("([v])"))));
    report.SetDataSource(&source);

    report.PrepareReport();

    QCOMPARE(allTexts(report.Document()), QStringList(QLatin1Char('(') + printed + QLatin1Char(')')));
}

void TestReportEngine::brokenLayoutGivesClearError_data()
{
    QTest::addColumn<QString>("content"); // none: the file is missing
    QTest::addColumn<QString>("message");

    // A null content string means no file is written. Each message is a part of the full error
    // text, which also starts with the file name.
    QTest::newRow("missing file") << QString() << "could not be opened";
    QTest::newRow("not XML") << "<report><data height=\"5\">" << "is not valid (line 1";
    QTest::newRow("unknown band") << "<report>\n<footer height=\"5\"/></report>"
                                  << "is not valid (line 2, column 20): <footer> is not part of a report.";
    QTest::newRow("bad page size") << "<report><page size=\"B5\"/></report>"
                                   << "\"size\" must be one of: A4, Letter.";
    QTest::newRow("band without height") << "<report><data/></report>"
                                         << "<data> needs the attribute \"height\".";
    QTest::newRow("misspelt attribute")
        << "<report><data height=\"5\"><text width=\"9\" height=\"5\" colour=\"red\"/></data></report>"
        << "<text> has no attribute \"colour\".";
    QTest::newRow("growing text in the page footer")
        << "<report><pagefooter height=\"8\"><text width=\"9\" height=\"5\" grow=\"true\"/></pagefooter></report>"
        << "a text of <pagefooter> cannot grow.";
    // With 10 mm top and bottom margins and a 7 mm page footer, a page has 297 - 20 - 7 = 270 mm
    // for other bands. A 280 mm data band is therefore rejected, with its position in the file.
    QTest::newRow("band taller than a page")
        << "<report><page top=\"10\" bottom=\"10\"/><pagefooter height=\"7\"/>\n<data height=\"280\"/></report>"
        << "(line 2, column 20): <data> is 280 mm high, but a page has room for 270.0 mm";
}

void TestReportEngine::brokenLayoutGivesClearError()
{
    QFETCH(QString, content);
    QFETCH(QString, message);

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("broken_a4.frf"));
    // Only the null content of the missing-file row skips creating the file.
    if (!content.isNull()) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    TReport report;
    // A working layout is set first. After the failed load, PrepareReport still prints "kept", so
    // a rejected file leaves the earlier layout in place.
    report.SetLayout(layoutOf(band(QStringLiteral("title"), QStringLiteral("kept"))));

    try {
        report.LoadFromFile(fileName);
        QFAIL("the layout was accepted");
    } catch (const AppError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("The report layout file ") + fileName),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    report.PrepareReport();
    QCOMPARE(allTexts(report.Document()), QStringList({"kept"}));
}

void TestReportEngine::previewExportsPdfThroughPrompter()
{
    // The exported PDF is read back through the pdftotext tool, so the test is skipped where that
    // tool is not on the path.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TMemoryDataSource rows({QStringLiteral("CL_NAME")});
    rows.AddRow({QStringLiteral("Acme Pty Ltd")});
    rows.AddRow({QStringLiteral("Zenith Consulting")});
    TReport report;
    report.SetLayout(layoutOf(band(QStringLiteral("data"), QStringLiteral("Client [CL_NAME]"))
                              + band(QStringLiteral("pagefooter"), QStringLiteral("Page [PAGE] of [PAGES]"))));
    report.SetDataSource(&rows);
    QTemporaryDir folder;
    FakePrompter prompter;
    // The save dialog is answered with a name without extension. The file read back is
    // clients.pdf, so the export adds the extension.
    prompter.fileNames.enqueue(folder.filePath(QStringLiteral("clients")));
    // Runs while the preview dialog is open and triggers its PDF export action, which then takes
    // the queued file name.
    prompter.dialogScripts.enqueue([](QDialog &dialog) {
        dialog.findChild<QAction *>(QStringLiteral("ExportPdfAction"))->trigger();
    });

    report.ShowReport(prompter);

    QCOMPARE(prompter.dialogsShown, QStringList({"ReportPreview"}));
    QVERIFY(prompter.messages.isEmpty());
    QVERIFY(prompter.progressTexts.isEmpty()); // quick work shows no progress
    QProcess process;
    // pdftotext with "-" as output writes the extracted text to standard output.
    process.start(pdftotext, {folder.filePath(QStringLiteral("clients.pdf")), QStringLiteral("-")});
    QVERIFY(process.waitForFinished());
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Client Acme Pty Ltd")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Client Zenith Consulting")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Page 1 of 1")), qPrintable(text));
}

void TestReportEngine::previewFindsTextOnLaterPage()
{
    const TMemoryDataSource rows = numberedRows(200);
    TReport report;
    report.SetLayout(layoutOf(band(QStringLiteral("data"), QStringLiteral("[N]"))));
    report.SetDataSource(&rows);
    report.PrepareReport();
    FakePrompter prompter;
    const FakeClock clock;
    TReportPreview preview(report.Document(), prompter, clock);
    auto *find = preview.findChild<QLineEdit *>(QStringLiteral("FindEdit"));
    auto *status = preview.findChild<QLabel *>(QStringLiteral("StatusLabel"));

    // Lowercase search text still finds "Row 150", which with 200 rows of 6 mm lies past the first
    // page. The view then shows the page that holds the match.
    find->setText(QStringLiteral("row 150"));
    preview.FindActionExecute();
    const TReportPageView *view = preview.PageView();
    QVERIFY(view->MatchPage() > 0);
    QCOMPARE(report.Document().Page(view->MatchPage()).Texts().at(view->MatchRun()), QStringLiteral("Row 150"));
    QCOMPARE(view->CurrentPage(), view->MatchPage());

    // A failed search leaves its message in the status label.
    find->setText(QStringLiteral("Row 999"));
    preview.FindActionExecute();
    QCOMPARE(status->text(), QStringLiteral("The text \"Row 999\" was not found."));

    // One zoom-in step from the initial zoom shows 125% in the zoom box.
    preview.findChild<QAction *>(QStringLiteral("ZoomInAction"))->trigger();
    QCOMPARE(preview.findChild<QComboBox *>(QStringLiteral("ZoomBox"))->currentText(), QStringLiteral("125%"));
}

// A long preparation shows its progress; Cancel stops it and nothing is shown.
void TestReportEngine::cancelledPreparationShowsNothing()
{
    const TMemoryDataSource rows = numberedRows(100);
    TReport report;
    report.SetLayout(layoutOf(band(QStringLiteral("data"), QStringLiteral("[N]"))));
    report.SetDataSource(&rows);
    FakeClock clock;
    // Every clock reading advances by 100, so the preparation looks long enough to open a progress
    // display. cancelProgress then makes the prompter press Cancel on it.
    clock.stepEachReading(100);
    report.SetClock(clock);
    FakePrompter prompter;
    prompter.cancelProgress = true;

    // ShowReport returns false when cancelled. The progress was opened once with its text and
    // closed again, and no preview was shown.
    QVERIFY(!report.ShowReport(prompter));

    QCOMPARE(prompter.progressTexts, QStringList({"Preparing the report..."}));
    QCOMPARE(prompter.progressOpen, 0);
    QVERIFY(prompter.dialogsShown.isEmpty());

    // The layout stays where it stopped, and goes on to the same pages.
    QVERIFY(!report.ReportComplete());
    // The cancelled report says it is incomplete, and ContinueReport(-1) finishes the remaining
    // work and returns true. Its pages must then match a report of the same layout and rows
    // prepared in one go, so cancelling neither dropped nor repeated any page content.
    QVERIFY(report.ContinueReport(-1));
    TReport oneGo;
    oneGo.SetLayout(report.Layout());
    oneGo.SetDataSource(&rows);
    oneGo.PrepareReport();
    QCOMPARE(allTexts(report.Document()), allTexts(oneGo.Document()));
}

void TestReportEngine::cancelledPdfLeavesNoFile_data()
{
    QTest::addColumn<QByteArray>("before"); // in the file; empty: no file
    QTest::addColumn<bool>("laidOut");      // the preview laid out every page before
    QTest::addColumn<QString>("cancelled"); // the progress cancelled

    const QString writing = QStringLiteral("Saving the report as PDF...");
    const QString layingOut = QStringLiteral("Preparing the report...");
    // When every page was laid out beforehand, the cancel hits the PDF writing progress. Otherwise
    // the export first lays out the remaining pages, and the cancel hits that progress instead.
    QTest::newRow("new file") << QByteArray() << true << writing;
    QTest::newRow("file replaced") << QByteArray("the earlier report") << true << writing;
    QTest::newRow("new file, pages still laid out") << QByteArray() << false << layingOut;
    QTest::newRow("file replaced, pages still laid out") << QByteArray("the earlier report") << false << layingOut;
}

// Saving as PDF stopped halfway, or while the pages left are laid out first,
// leaves no partial file, and a file of the same name as it was.
void TestReportEngine::cancelledPdfLeavesNoFile()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, laidOut);
    QFETCH(QString, cancelled);
    const TMemoryDataSource rows = numberedRows(200);
    TReport report;
    report.SetLayout(layoutOf(band(QStringLiteral("data"), QStringLiteral("[N]"))));
    report.SetDataSource(&rows);
    FakeClock clock;
    report.SetClock(clock);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("rows.pdf"));
    if (!before.isEmpty()) {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    FakePrompter prompter;
    prompter.fileNames.enqueue(pdf);
    QString status;
    prompter.dialogScripts.enqueue([&](QDialog &dialog) {
        // LayOutSlice is called until it returns false, so every page is laid out before the
        // export when the row asks for it.
        while (laidOut && static_cast<TReportPreview &>(dialog).LayOutSlice()) {
        }
        // The clock starts stepping only now, so the earlier layout shows no progress and only the
        // export's work can open one and be cancelled.
        clock.stepEachReading(100);
        prompter.cancelProgress = true;
        dialog.findChild<QAction *>(QStringLiteral("ExportPdfAction"))->trigger();
        status = dialog.findChild<QLabel *>(QStringLiteral("StatusLabel"))->text();
    });

    QVERIFY(report.ShowReport(prompter));

    QCOMPARE(prompter.progressTexts, QStringList({cancelled}));
    QCOMPARE(status, QStringLiteral("Saving was cancelled; no file was written."));
    // Hidden files are listed too, so a leftover temporary file would fail the check. The folder
    // holds rows.pdf only if it existed before.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             before.isEmpty() ? QStringList() : QStringList({"rows.pdf"}));
    QFile file(pdf);
    if (!before.isEmpty()) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The earlier file keeps its exact contents.
        QCOMPARE(file.readAll(), before);
    }
}

void TestReportEngine::printWithoutDefaultPrinterReportsError()
{
    TReport report;
    report.SetLayout(layoutOf(band(QStringLiteral("title"), QStringLiteral("Title"))));
    // The default-printer query yields no paper size. The print action then shows one error
    // message with the error icon instead of printing.
    report.SetDefaultPrinterPaper([] { return std::optional<QPageSize::PageSizeId>(); });
    FakePrompter prompter;
    prompter.dialogScripts.enqueue(
        [](QDialog &dialog) { dialog.findChild<QAction *>(QStringLiteral("PrintAction"))->trigger(); });

    report.ShowReport(prompter);

    QCOMPARE(prompter.texts(), QStringList({"Error encountered while initializing the printer."}));
    QCOMPARE(prompter.messages.first().icon, Prompter::Icon::Error);
    // Print called directly throws AppError with the same message.
    try {
        report.Print();
        QFAIL("printed without a default printer");
    } catch (const AppError &error) {
        QCOMPARE(error.message(), QStringLiteral("Error encountered while initializing the printer."));
    }
}

void TestReportEngine::longNoteContinuesOnFollowingPages_data()
{
    QTest::addColumn<int>("rowsBefore");

    // With 40 rows before the note, its row starts further down the first page, and the note must
    // start there and carry on across the breaks.
    QTest::newRow("note on the first row") << 0;
    QTest::newRow("note starting low on a page") << 40;
}

// The timesheet layout: A4, margins 15 left and right, 12 top and bottom, an
// 8 mm page footer, notes 133 mm into the band in #444444.
void TestReportEngine::longNoteContinuesOnFollowingPages()
{
    QFETCH(int, rowsBefore);

    // The rows before the note each carry a short note "Row i". notes gathers every note in order,
    // to compare with what the note column shows.
    const QString note = longNote();
    TMemoryDataSource rows({"CL_NAME", "PR_NAME", "TS_STARTDATE", "TS_NOTES"});
    QString notes;
    for (int i = 0; i < rowsBefore; ++i) {
        rows.AddRow({"Acme", "Website", QDate(2026, 3, 1), QStringLiteral("Row %1").arg(i)});
        notes += QStringLiteral("Row %1").arg(i);
    }
    rows.AddRow({"Acme", "Website", QDate(2026, 3, 2), note});
    rows.AddRow({"Acme", "Website", QDate(2026, 3, 3), "After"});
    notes += note + QStringLiteral("After");
    TReport report;
    report.LoadFromFile(layoutFolder() + QStringLiteral("listtimesheets_a4.frf"));
    report.SetDataSource(&rows);
    report.SetValueHandler([](const QString &name, QString &value) {
        if (name == u"TOTALDURATION")
            value = QStringLiteral("Total");
    });

    report.PrepareReport();

    const TReportDocument &document = report.Document();
    // The page footer's area begins at 297 - 12 - 8 = 277 mm: the A4 height less the 12 mm bottom
    // margin and the 8 mm footer. Body runs must end above it and footer runs start at or below
    // it, so no text crosses that line.
    const double bodyBottom = 297 - 12 - 8;
    QVERIFY(document.PageCount() >= 3);
    QString placed;
    QStringList order; // the note's row, its continuation and what follows, as placed
    for (int index = 0; index < document.PageCount(); ++index) {
        const TReportPage &page = document.Page(index);
        for (const TReportPage::Run &run : page.Runs()) {
            const QString text = page.Text(run).toString();
            const QString where =
                QStringLiteral("page %1: \"%2\" at %3+%4").arg(index + 1).arg(text).arg(run.y).arg(run.height);
            QVERIFY2(run.x >= 15 - Tolerance && run.x + run.width <= 210 - 15 + Tolerance, qPrintable(where));
            QVERIFY2(run.y >= 12 - Tolerance && run.y + run.height <= 297 - 12 + Tolerance, qPrintable(where));
            QVERIFY2(run.y + run.height <= bodyBottom + Tolerance || run.y >= bodyBottom - Tolerance,
                     qPrintable(where));
            // Note runs are those 160 mm right of the 15 mm margin (x = 175) in #444444. Their
            // texts together must equal all the notes once whitespace is removed.
            const bool noteColumn = qAbs(run.x - (15 + 160)) < Tolerance
                                    && document.Style(run.style).color == qRgb(0x44, 0x44, 0x44);
            if (noteColumn)
                placed += text;
            // order keeps four runs: the note row's date, the note's first line (a note run the
            // note starts with), the following row's "After" and the project total "Total". Each
            // is stored as page index, y and its first 10 characters.
            if (text == u"3/2/26" || text == u"Total" || text == u"After"
                || (noteColumn && note.startsWith(text)))
                order << QStringLiteral("%1 %2 %3").arg(index).arg(run.y).arg(text.left(10));
        }
        // Ruled lines likewise keep to one side of the footer boundary.
        for (const TReportPage::Line &line : page.Lines())
            QVERIFY(std::max(line.y1, line.y2) <= bodyBottom + Tolerance
                    || std::min(line.y1, line.y2) >= bodyBottom);
    }
    QCOMPARE(withoutBlanks(placed), withoutBlanks(notes));

    // The note's row starts where the rows before it end, its date level
    // with the note's first line; the next row and the project total follow
    // the note's last line.
    QCOMPARE(order.size(), 4);
    // The date and the note's first line share page and y, so the note begins on its row's line
    // instead of being pushed to a new page.
    const QStringList date = order[0].split(u' ');
    const QStringList first = order[1].split(u' ');
    QCOMPARE(date[2], QStringLiteral("3/2/26"));
    QCOMPARE(first[0], date[0]);
    QCOMPARE(first[1], date[1]);
    QVERIFY2(order[2].endsWith(u"After") && order[3].endsWith(u"Total"), qPrintable(order.join(u'|')));
    // With 40 rows before it, the note's row still starts on the first page (index 0).
    if (rowsBefore > 0)
        QCOMPARE(date[0], QStringLiteral("0"));
    // The 9000-character note takes more than one page in its column, so "After" lands on the
    // third page or later.
    QVERIFY(order[2].split(u' ')[0].toInt() >= 2);
}

void TestReportEngine::wrappingTextKeepsToItsBoxUnlessItGrows_data()
{
    QTest::addColumn<QString>("attribute");

    QTest::newRow("wrap: cut to the box") << "wrap";
    QTest::newRow("grow: the band grows") << "grow";
}

void TestReportEngine::wrappingTextKeepsToItsBoxUnlessItGrows()
{
    QFETCH(QString, attribute);

    // 400 characters go into a 40 × 8 mm box at y 1 of a 10 mm band. The first band starts at the
    // 10 mm top margin, so the box spans 11 to 19 mm.
    const QString text = longNote().left(400);
    TMemoryDataSource rows({QStringLiteral("T")});
    rows.AddRow({text});
    rows.AddRow({QStringLiteral("next")});
    TReport report;
    report.SetLayout(layoutOf(
        QStringLiteral(R"(<data height="10"><text y="1" width="40" height="8" %1="true">[T]</text></data>)")
            .arg(attribute)));
    report.SetDataSource(&rows);

    report.PrepareReport();

    const TReportPage &page = report.Document().Page(0);
    std::vector<TReportPage::Run> runs = page.Runs();
    QVERIFY(runs.size() >= 2);
    // The last run is the second row's text; all the others belong to the first row.
    const TReportPage::Run next = runs.back();
    runs.pop_back();
    QString placed;
    for (const TReportPage::Run &run : runs) {
        QVERIFY(run.y >= 10 + 1 - Tolerance);
        placed += page.Text(run);
    }
    const double lastBottom = runs.back().y + runs.back().height;
    QCOMPARE(page.Text(next), QStringLiteral("next"));
    // With grow, all 400 characters are placed over more than two lines. The next row starts at
    // least 1 mm below the last line, keeping the band's space under the box.
    if (attribute == u"grow") {
        QCOMPARE(withoutBlanks(placed), withoutBlanks(text));
        QVERIFY(runs.size() > 2);
        QVERIFY(next.y >= lastBottom + 1 - Tolerance); // the band's 1 mm below the box stays
    } else {
        // With wrap, the text stops at the box bottom of 19 mm and its last line ends with an
        // ellipsis. The second row's band starts at 20 mm, so its box sits between 21 and 29 mm.
        QVERIFY(lastBottom <= 10 + 1 + 8 + Tolerance);
        QVERIFY2(page.Text(runs.back()).endsWith(u'…'), qPrintable(placed));
        QVERIFY(next.y >= 20 + 1 - Tolerance && next.y + next.height <= 20 + 1 + 8 + Tolerance);
    }
}

// A4 with 10 mm margins: a 7 mm group header and 27 rows of 10 mm fill the
// first page to the last millimetre, so the group's 8 mm footer would start
// the second page.
void TestReportEngine::groupFooterTakesTheLastRowAlong()
{
    TMemoryDataSource rows({QStringLiteral("G"), QStringLiteral("N")});
    // Rows 0 to 26 form group A and row 27 forms group B.
    for (int i = 0; i < 28; ++i)
        rows.AddRow({i < 27 ? QStringLiteral("A") : QStringLiteral("B"), i});
    TReport report;
    report.SetLayout(layoutOf(
        QStringLiteral(R"(<group condition="[G]">)")
        + QStringLiteral(R"(<header height="7" repeat="true"><text width="50" height="5">H [G]</text></header>)")
        + band(QStringLiteral("footer"), QStringLiteral("F [G]"), 8) + QStringLiteral("</group>")
        + band(QStringLiteral("data"), QStringLiteral("D [N]"), 10)));
    report.SetDataSource(&rows);

    report.PrepareReport();

    const TReportDocument &document = report.Document();
    // Group A's footer cannot follow row 26 on page 1, so row 26 moves to page 2 together with a
    // repeated header and the footer. Page 1 holds H A and rows 0 to 25; page 2 holds H A, D 26, F
    // A, then group B.
    QCOMPARE(document.PageCount(), 2);
    QStringList first({"H A"});
    for (int i = 0; i < 26; ++i)
        first << QStringLiteral("D %1").arg(i);
    QCOMPARE(document.Page(0).Texts(), first);
    QCOMPARE(document.Page(1).Texts(), QStringList({"H A", "D 26", "F A", "H B", "D 27", "F B"}));
}

void TestReportEngine::groupBandsStayWithTheirRows_data()
{
    QTest::addColumn<QList<int>>("groups"); // rows of each inner group; two inner groups to an outer one
    QTest::addColumn<bool>("notes");        // rows with growing notes of 0 to 30 lines

    // Sixteen inner groups of 1 to 9 rows. With two inner groups to an outer one, that makes eight
    // outer groups.
    const QList<int> fewRows({3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3});
    QTest::newRow("one row to a group") << QList<int>(40, 1) << false;
    QTest::newRow("a few rows to a group") << fewRows << false;
    // Groups of 26 to 30 rows of at least 10 mm each are long enough for page breaks to fall
    // inside a group.
    QTest::newRow("groups longer than a page") << QList<int>({27, 26, 28, 30}) << false;
    QTest::newRow("one growing row to a group") << QList<int>(40, 1) << true;
    QTest::newRow("a few growing rows to a group") << fewRows << true;
}

// Over title heights that move the page breaks through every band: a group
// footer follows its group's last row (or the end of its growing text) on
// the same page, and a group header, repeated or not, comes before its
// group's next row (or the rest of a growing one) on the same page.
void TestReportEngine::groupBandsStayWithTheirRows()
{
    QFETCH(QList<int>, groups);
    QFETCH(bool, notes);

    TMemoryDataSource rows({"OUTER", "INNER", "N", "NOTE"});
    QStringList expectedRows;
    // Group index g gives inner i<g> and outer o<g/2>, so groups 0 and 1 share o0. N numbers the
    // rows across all groups.
    for (qsizetype group = 0; group < groups.size(); ++group) {
        for (int row = 0; row < groups[group]; ++row) {
            const int n = int(expectedRows.size());
            expectedRows << QStringLiteral("D %1").arg(n);
            // With notes, row n gets n * 7 % 31 lines of "w": row 5 gets 35 % 31 = 4 lines, and
            // row 0 gets none.
            rows.AddRow({QStringLiteral("o%1").arg(group / 2), QStringLiteral("i%1").arg(group), n,
                         notes ? QStringList(n * 7 % 31, QStringLiteral("w")).join(u'\n') : QString()});
        }
    }
    // Twenty title heights from 5 to 14.5 mm in 0.5 mm steps shift every later band, so page
    // breaks land before and after each kind of band.
    for (double title = 5; title < 15; title += 0.5) {
        TReport report;
        report.SetLayout(layoutOf(
            band(QStringLiteral("title"), QStringLiteral("T"), title)
            + band(QStringLiteral("pageheader"), QStringLiteral("PH"))
            + QStringLiteral(R"(<group condition="[OUTER]">)")
            + QStringLiteral(R"(<header height="7" repeat="true">)"
                             R"(<text width="50" height="5">H1 [OUTER]</text></header>)")
            + QStringLiteral(R"(<group condition="[INNER]">)")
            + QStringLiteral(R"(<header height="6" repeat="true">)"
                             R"(<text width="50" height="5">H2 [INNER]</text></header>)")
            + band(QStringLiteral("footer"), QStringLiteral("F2 [INNER]"), 8) + QStringLiteral("</group>")
            + band(QStringLiteral("footer"), QStringLiteral("F1 [OUTER]"), 5) + QStringLiteral("</group>")
            + QStringLiteral(R"(<data height="10"><text width="50" height="5">D [N]</text>)"
                             R"(<text x="50" width="50" height="5" grow="true">[NOTE]</text></data>)")
            + band(QStringLiteral("pagefooter"), QStringLiteral("PF"))));
        report.SetDataSource(&rows);
        report.PrepareReport();

        const TReportDocument &document = report.Document();
        QStringList printedRows;
        for (int index = 0; index < document.PageCount(); ++index) {
            QStringList body = document.Page(index).Texts();
            // Title, page header and page footer are dropped, leaving only group bands, rows and
            // note lines in page order.
            body.removeIf([](const QString &text) { return text == u"T" || text == u"PH" || text == u"PF"; });
            const QString where =
                QStringLiteral("title %1, page %2: %3").arg(title).arg(index + 1).arg(body.join(u'|'));
            // On each page, F2 must directly follow a row or a note line, and F1 must follow F2.
            // H1 must be followed by H2, and H2 by a row or a note line. A group band left alone
            // at a page's end or start fails here.
            for (qsizetype i = 0; i < body.size(); ++i) {
                if (body[i].startsWith(u'D'))
                    printedRows << body[i];
                if (body[i].startsWith(u"F2"))
                    QVERIFY2(i > 0 && (body[i - 1].startsWith(u'D') || body[i - 1] == u"w"), qPrintable(where));
                if (body[i].startsWith(u"F1"))
                    QVERIFY2(i > 0 && body[i - 1].startsWith(u"F2"), qPrintable(where));
                if (body[i].startsWith(u"H1"))
                    QVERIFY2(i + 1 < body.size() && body[i + 1].startsWith(u"H2"), qPrintable(where));
                if (body[i].startsWith(u"H2")) // a row, or the rest of a growing one
                    QVERIFY2(i + 1 < body.size() && (body[i + 1].startsWith(u'D') || body[i + 1] == u"w"),
                             qPrintable(where));
            }
        }
        // Every row appears once, in order, for every title height.
        QCOMPARE(printedRows, expectedRows);
    }
}

void TestReportEngine::shippedLayouts_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QStringList>("printed"); // texts the rows below must bring

    // The names every timesheet layout must ask the handler for, no more and no fewer.
    const QStringList timesheetValues = {"DURATION",      "BILLED",       "PAUSE",
                                         "RATE",          "TOTALAMOUNT",  "TOTALDURATION",
                                         "TOTALBILLED",   "TOTALPAUSE",   "GTOTALDURATION",
                                         "GTOTALBILLED",  "GTOTALPAUSE",  "GTOTALAMOUNT",
                                         "PAGEFOOTER"};
    QTest::newRow("listclients") << "listclients" << QStringList({"PAGEFOOTER"})
                                 << QStringList({"Acme Pty Ltd", "Jane Citizen", "jane@acme.example",
                                                 "02 9999 1234", "Page 1 of 1"});
    QTest::newRow("listprojects")
        << "listprojects"
        << QStringList({"ProjectStartDate", "ProjectEndDate", "PercentComplete", "PAGEFOOTER"})
        << QStringList({"Acme Pty Ltd", "Website", "WEB-01", "IN PROGRESS"});
    QTest::newRow("listtimesheets") << "listtimesheets" << timesheetValues
                                    << QStringList({"Acme Pty Ltd", "Website", "3/2/26", "09:00",
                                                    "Fixed the"}); // the notes column wraps at its width
    QTest::newRow("listtimesheetscat") << "listtimesheetscat" << timesheetValues
                                       << QStringList({"Development", "Website", "Acme Pty Ltd", "11:30"});
}

void TestReportEngine::shippedLayouts()
{
    QFETCH(QString, base);
    QFETCH(QStringList, variables);
    QFETCH(QStringList, printed);

    // One set of columns serves all layouts, with two rows that differ only in project.
    TMemoryDataSource rows({"CL_NAME", "CL_CONTACT", "CL_ADDRESSLINE1", "CL_ADDRESSLINE2", "CL_SUBURB",
                            "CL_STATE", "CL_POSTCODE", "CL_PHONE", "CL_EMAIL", "PR_NAME", "PR_CODE",
                            "PR_STATUS", "CA_NAME", "TS_STARTDATE", "TS_STARTTIME", "TS_ENDTIME", "TS_NOTES"});
    for (const QString &project : {QStringLiteral("Website"), QStringLiteral("Audit")})
        rows.AddRow({"Acme Pty Ltd", "Jane Citizen", "1 Main St", "", "Springfield", "NSW", "2000",
                     "02 9999 1234", "jane@acme.example", project, "WEB-01", "IN PROGRESS", "Development",
                     QDate(2026, 3, 2), QTime(9, 0), QTime(11, 30), "Fixed the menu"});

    // Each layout exists as _a4 and _ltr. Both are prepared with the same rows and checked for
    // paper size, a single page and the set of names asked.
    for (const QString &variant : {QStringLiteral("_a4"), QStringLiteral("_ltr")}) {
        TReport report;
        report.LoadFromFile(layoutFolder() + base + variant + QStringLiteral(".frf"));
        report.SetDataSource(&rows);
        QSet<QString> asked;
        // Records every name asked and answers "v". "Page 1 of 1" still prints for listclients, so
        // PAGE and PAGES never reach the handler.
        report.SetValueHandler([&](const QString &name, QString &value) {
            asked.insert(name);
            value = QStringLiteral("v");
        });
        report.PrepareReport();

        QCOMPARE(report.Document().pageSize.id(), variant == u"_a4" ? QPageSize::A4 : QPageSize::Letter);
        QCOMPARE(report.Document().PageCount(), 1);
        // An exact set match, so a layout that asks an extra or misspelt name fails.
        QCOMPARE(asked, QSet<QString>(variables.begin(), variables.end()));
        const QString text = allTexts(report.Document()).join(u'\n');
        for (const QString &expected : printed)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + text));
    }

    // The Letter variant is the A4 one on other paper.
    QFile a4(layoutFolder() + base + QStringLiteral("_a4.frf"));
    QFile letter(layoutFolder() + base + QStringLiteral("_ltr.frf"));
    QVERIFY(a4.open(QIODevice::ReadOnly) && letter.open(QIODevice::ReadOnly));
    // Replacing the Letter size attribute with A4 must give the A4 file byte for byte, so the two
    // variants differ in paper size alone.
    QCOMPARE(letter.readAll().replace("size=\"Letter\"", "size=\"A4\""), a4.readAll());
}

void TestReportEngine::timesheetTotalsFitUpToTenMillionHours_data()
{
    QTest::addColumn<QString>("layout");
    // One row per timesheet layout and paper: listtimesheets and listtimesheetscat, each in _a4
    // and _ltr.
    for (const char *base : {"listtimesheets", "listtimesheetscat"})
        for (const char *variant : {"_a4", "_ltr"})
            QTest::newRow(qPrintable(QString::fromLatin1(base) + QLatin1String(variant)))
                << QString::fromLatin1(base) + QLatin1String(variant);
}

void TestReportEngine::timesheetTotalsFitUpToTenMillionHours()
{
    QFETCH(QString, layout);
    TMemoryDataSource rows({"CL_NAME", "PR_NAME", "CA_NAME", "TS_STARTDATE", "TS_STARTTIME",
                            "TS_ENDTIME", "TS_NOTES"});
    for (const QString &project : {QStringLiteral("Website"), QStringLiteral("Audit")})
        rows.AddRow({"Acme Pty Ltd", project, "Development", QDate(2026, 3, 2), QTime(9, 0),
                     QTime(11, 30), "Fixed the menu"});
    // The widest total the layouts must fit: 13 characters, one second short of ten million hours.
    const QString largest = QStringLiteral("9999999:59:59");
    TReport report;
    report.LoadFromFile(layoutFolder() + layout + QStringLiteral(".frf"));
    report.SetDataSource(&rows);
    // Every name containing TOTALDURATION or TOTALPAUSE, the grand totals included, gets the
    // widest text; all other names get "v".
    report.SetValueHandler([&](const QString &name, QString &value) {
        value = name.contains(QLatin1String("TOTALDURATION")) || name.contains(QLatin1String("TOTALPAUSE"))
            ? largest
            : QStringLiteral("v");
    });
    // Only texts equal to the whole value are counted, so a total cut short or split over lines by
    // its box would bring the count below six.
    report.PrepareReport();

    // Two project totals and the grand total, each of duration and pause.
    QCOMPARE(allTexts(report.Document()).count(largest), 6);
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
