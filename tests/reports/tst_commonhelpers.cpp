/*
 * Tests the report helpers: picking a report layout file by paper size, checking for a default
 * printer, and checking that a file exists. Each test gets a fresh program folder with its own
 * options object, set as the global ProgramOptions. Cleanup restores the saved locale and rebuilds
 * the duration formats. The default printer's paper is fixed per test by a callable, and any
 * messages land in the fake prompter, where the tests read them back.
 */
#include "common/errorof.h"
#include "core/apperror.h"
#include "common/fakeprompter.h"
#include "core/durationformats.h"
#include "common/programfolder.h"
#include "reports/commonhelpers.h"
#include "settings/optionsclass.h"

#include <QFile>
#include <QtTest>
#include <memory>

// Lets a QTest data column hold an optional paper size, with the empty value meaning no default
// printer.
Q_DECLARE_METATYPE(std::optional<QPageSize::PageSizeId>)

namespace {
// Builds the paper lookup a helper calls, so each test fixes what the default printer reports.
DefaultPrinterPaper printerWith(std::optional<QPageSize::PageSizeId> paper)
{
    return [paper] { return paper; };
}


const std::optional<QPageSize::PageSizeId> NoPrinter;
} // namespace

class TestCommonHelpers : public QObject
{
    Q_OBJECT

private:
    // Default locale saved in init so that cleanup can put it back after useLocale changed it.
    QLocale m_locale;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<TProgramOptions> m_options;
    FakePrompter m_prompter;

    // Duration formats are rebuilt after each locale change, so they follow the new default
    // locale.
    void useLocale(const QString &name)
    {
        QLocale::setDefault(QLocale(name));
        BuildDurationFormats();
    }

private slots:
    void init()
    {
        m_locale = QLocale();
        m_folder = std::make_unique<ProgramFolder>(false, false);
        QVERIFY(m_folder->isValid());
        m_options = std::make_unique<TProgramOptions>(m_folder->path());
        // The helpers read this global, so cleanup clears it before the options object is
        // destroyed.
        ProgramOptions = m_options.get();
        m_prompter.clear();
    }

    void cleanup()
    {
        QLocale::setDefault(m_locale);
        BuildDurationFormats();
        ProgramOptions = nullptr;
        m_options.reset();
        m_folder.reset();
    }

    // The printer's paper decides when there is one: Letter beats a German locale, and A4 beats a
    // US locale. Legal paper still gets the A4 layout. Without a printer the locale decides, and
    // of these only en_US gets Letter.
    void layoutFollowsThePaper_data()
    {
        QTest::addColumn<std::optional<QPageSize::PageSizeId>>("printer");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("file");
        using Paper = std::optional<QPageSize::PageSizeId>;
        QTest::newRow("Letter printer") << Paper(QPageSize::Letter) << "de_DE" << "listclients_ltr.frf";
        QTest::newRow("A4 printer") << Paper(QPageSize::A4) << "en_US" << "listclients_a4.frf";
        QTest::newRow("Legal printer") << Paper(QPageSize::Legal) << "en_US" << "listclients_a4.frf";
        QTest::newRow("no printer, US locale") << NoPrinter << "en_US" << "listclients_ltr.frf";
        QTest::newRow("no printer, German locale") << NoPrinter << "de_DE" << "listclients_a4.frf";
        QTest::newRow("no printer, British locale") << NoPrinter << "en_GB" << "listclients_a4.frf";
    }

    void layoutFollowsThePaper()
    {
        QFETCH(std::optional<QPageSize::PageSizeId>, printer);
        QFETCH(QString, locale);
        QFETCH(QString, file);
        useLocale(locale);
        // Both layouts exist as empty files, so only the chosen name can differ between rows.
        for (const char *layout : {"reports/listclients_ltr.frf", "reports/listclients_a4.frf"}) {
            QFile f(m_folder->filePath(layout));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QString name = "listclients";
        // The name goes in as a base name and comes back as the full path of the chosen layout.
        QVERIFY(FindReportFile(m_prompter, name, printerWith(printer)));
        QCOMPARE(name, m_folder->filePath("reports/" + file));
        QVERIFY(m_prompter.messages.isEmpty());
    }

    void aMissingLayoutIsReportedWithItsFullPath()
    {
        QString name = "nosuchreport";
        // Even on failure, name holds the path that was looked for, and the warning quotes it.
        QVERIFY(!FindReportFile(m_prompter, name, printerWith(QPageSize::A4)));
        const QString path = m_folder->filePath("reports/nosuchreport_a4.frf");
        QCOMPARE(name, path);
        QCOMPARE(m_prompter.texts(), QStringList{"Report file " + path + " not found."});
        QCOMPARE(m_prompter.messages.first().icon, Prompter::Icon::Warning);
        QCOMPARE(m_prompter.messages.first().buttons, Prompter::Buttons::Ok);
    }

    void anEmptyReportNameIsSilentlyNotFound()
    {
        QString name;
        QVERIFY(!FindReportFile(m_prompter, name, printerWith(QPageSize::A4)));
        QVERIFY(name.isEmpty());
        QVERIFY(m_prompter.messages.isEmpty());
    }

    void printingNeedsADefaultPrinter()
    {
        // errorOf gives an empty string when the call raises no error.
        QCOMPARE(errorOf([] { CheckDefaultPrinter(printerWith(QPageSize::A4)); }), QString());
        QCOMPARE(errorOf([] { CheckDefaultPrinter(printerWith(NoPrinter)); }),
                 QString("Error encountered while initializing the printer."));
    }

    void checkFileExists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("existing file") << "zorvant.chm" << true;
        QTest::newRow("missing file") << "missing.chm" << false;
        QTest::newRow("a folder is no file") << "reports" << false;
    }

    void checkFileExists()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        // Created for every row, so the existing-file row has its file.
        QFile help(m_folder->filePath("zorvant.chm"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        const QString path = m_folder->filePath(name);
        QCOMPARE(CheckFileExists(m_prompter, path), exists);
        if (exists) {
            QVERIFY(m_prompter.messages.isEmpty());
            return;
        }
        // A missing file is shown with an Error icon, while a missing layout earlier gets only a
        // Warning.
        QCOMPARE(m_prompter.texts(), QStringList{"The file " + path + " was not found."});
        QCOMPARE(m_prompter.messages.first().icon, Prompter::Icon::Error);
        QCOMPARE(m_prompter.messages.first().buttons, Prompter::Buttons::Ok);
    }
};

QTEST_GUILESS_MAIN(TestCommonHelpers)
#include "tst_commonhelpers.moc"
