/*
 * Exercises TDatasetExporter, which writes a model as HTML, Word, Text, RTF, CSV, data CSV or to
 * the clipboard, and TExportDialog, which asks for format and target through a scripted prompter.
 * A shared two-row model holds text with markup and quote characters, a line break, numbers, a
 * date, a time, a date-time, Booleans, missing values, a link and a mail address. The German
 * default locale and a fixed clock make the expected texts use decimal commas and German dates.
 * Word files are read by unzipping word/document.xml with libzip. Single cases build their own
 * model for formula guards, locale-free forms, column alignment, cancelling and error reports.
 */
#include "common/fakeclock.h"
#include "common/fakeprompter.h"
#include "core/taskprogress.h"
#include "framework/datasetexporter.h"
#include "framework/exportdialog.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>
#include <zip.h>

using Format = TDatasetExporter::Format;

class TestExporter : public QObject
{
    Q_OBJECT

private:
    // Filled once in initTestCase and shared by the tests that use m_exporter.
    QStandardItemModel m_model;
    // Its time gives the Created: line, Montag, 4. Mai 2026.
    FakeClock m_clock{QDateTime(QDate(2026, 5, 4), QTime(10, 0))};
    QTemporaryDir m_dir;
    std::unique_ptr<TDatasetExporter> m_exporter;

    // Puts each value in DisplayRole, one item per column; a null QVariant makes an empty cell.
    static void appendRow(QStandardItemModel &model, const QVariantList &values)
    {
        QList<QStandardItem *> items;
        for (const QVariant &value : values) {
            auto *item = new QStandardItem;
            item->setData(value, Qt::DisplayRole);
            items << item;
        }
        model.appendRow(items);
    }

    void addRow(const QVariantList &values) { appendRow(m_model, values); }

    static QString readFile(const QString &path)
    {
        QFile file(path);
        // An unreadable file gives an empty string, so any fragment check on it fails.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The texts of word/document.xml, a line per paragraph; a description of
    // the fault when the file is no readable document.
    static QString wordText(const QString &path)
    {
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
        if (!archive)
            return QStringLiteral("<no zip archive>");
        QByteArray xml;
        zip_stat_t stat;
        zip_file_t *file = nullptr;
        // The size from zip_stat sizes the buffer, which is then cut to the bytes zip_fread
        // actually read.
        if (zip_stat(archive, "word/document.xml", 0, &stat) == 0
            && (file = zip_fopen(archive, "word/document.xml", 0))) {
            xml.resize(qsizetype(stat.size));
            xml.resize(qsizetype(zip_fread(file, xml.data(), stat.size)));
            zip_fclose(file);
        }
        zip_close(archive);

        QString text;
        QXmlStreamReader reader(xml);
        // name() is the local name, so w:t, w:br and w:p match without their prefix. The text of t
        // elements is appended, and a br or the end of a p adds a line break. The loop stops at
        // the end or at the first parse error.
        while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
            if (reader.isStartElement() && reader.name() == u"t")
                text += reader.readElementText();
            else if ((reader.isStartElement() && reader.name() == u"br")
                     || (reader.isEndElement() && reader.name() == u"p"))
                text += u'\n';
        }
        return reader.hasError() ? QStringLiteral("<bad XML: %1>").arg(reader.errorString()) : text;
    }

    static QString contents(Format format, const QString &path)
    {
        // Word files are unzipped; every other format is read as UTF-8.
        return format == Format::Word ? wordText(path) : readFile(path);
    }

    // Answers the export dialog: picks the format and the target, then
    // presses Export.
    static void chooseInDialog(FakePrompter &prompter, const QString &format, bool viewOnly,
                               const std::function<void(QDialog &)> &inspect = {})
    {
        // inspect runs before anything is changed, so it sees the dialog as opened, for example
        // its preselected format. value(0) gives a null item when the format name is not listed.
        prompter.dialogScripts.enqueue([=](QDialog &dialog) {
            if (inspect)
                inspect(dialog);
            auto *list = dialog.findChild<QListWidget *>(QStringLiteral("FormatList"));
            list->setCurrentItem(list->findItems(format, Qt::MatchExactly).value(0));
            dialog.findChild<QRadioButton *>(viewOnly ? QStringLiteral("ViewOnlyButton")
                                                      : QStringLiteral("ToFileButton"))
                ->setChecked(true);
            dialog.findChild<QPushButton *>(QStringLiteral("ExportButton"))->click();
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The German locale holds for every test here unless one sets its own; cleanupTestCase
        // resets it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_model.setHorizontalHeaderLabels({"CL_NAME", "CL_RATE", "CL_START", "CL_AT", "CL_STAMP",
                                           "CL_PAID", "CL_VISITS", "CL_WEB"});
        // Row one fills every column. Row two leaves the date, time, date-time and visits empty
        // and puts a line break in the name.
        addRow({QStringLiteral("Tom & \"Jerry\" {x}"), 12.5, QDate(2026, 3, 2), QTime(14, 5),
                QDateTime(QDate(2026, 1, 5), QTime(17, 45)), true, 3,
                QStringLiteral("https://example.com/a?b=1&c=2")});
        addRow({QStringLiteral("Zoë Müller\nSecond line"), 1234.25, QVariant(), QVariant(),
                QVariant(), false, QVariant(), QStringLiteral("info@example.com")});
        m_exporter = std::make_unique<TDatasetExporter>(m_model);
        m_exporter->SetHeader(QStringLiteral("Zorvant Clients"));
        // %d is replaced by the row count, giving End of list: 2 rows.
        m_exporter->SetFooter(QStringLiteral("End of list: %d rows"));
        m_exporter->SetClock(&m_clock);
    }

    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void fileHoldsTheWholeListEscaped_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QStringList>("fragments");
        // HTML escapes & and quotes and turns the line break into <br>. It marks number cells,
        // writes the date-time as its long German date and Booleans as True and False. The link
        // and the mail address become anchors, with & escaped in the href.
        QTest::newRow("html") << Format::Html
                              << QStringList{"Tom &amp; &quot;Jerry&quot; {x}",
                                             "Zoë Müller<br>Second line",
                                             "<td class=\"number\">12,5</td>",
                                             "02.03.2026",
                                             "14:05",
                                             "Montag, 5. Januar 2026",
                                             "True",
                                             "False",
                                             "<a href=\"https://example.com/a?b=1&amp;c=2\">",
                                             "<a href=\"mailto:info@example.com\">"};
        QTest::newRow("word") << Format::Word
                              << QStringList{"Tom & \"Jerry\" {x}", "Zoë Müller\nSecond line",
                                             "12,5", "1234,25", "02.03.2026", "14:05", "True"};
        // Plain text replaces the line break with a blank and right-aligns numbers to the widest
        // value. 12,5 has 4 characters and 1234,25 has 7, so three blanks lead.
        QTest::newRow("text") << Format::Text
                              << QStringList{"Tom & \"Jerry\" {x}", "Zoë Müller Second line",
                                             "   12,5", "02.03.2026", "Montag, 5. Januar 2026",
                                             "False"};
        QTest::newRow("rtf") << Format::Rtf
                             << QStringList{"Tom & \"Jerry\" \\{x\\}",
                                            "Zo\\u235? M\\u252?ller\\line Second line",
                                            "\\qr 12,5\\cell", "Montag, 5. Januar 2026"};
        // CSV doubles quotes and quotes any field with a quote, line break or comma, so the
        // decimal comma makes 12,5 quoted while 02.03.2026 stays bare.
        QTest::newRow("csv") << Format::Csv
                             << QStringList{"\"Tom & \"\"Jerry\"\" {x}\"",
                                            "\"Zoë Müller\nSecond line\"", "\"12,5\"",
                                            "02.03.2026", "\"Montag, 5. Januar 2026\""};
    }

    void fileHoldsTheWholeListEscaped()
    {
        QFETCH(Format, format);
        QFETCH(QStringList, fragments);
        const QString path =
            m_dir.filePath(QStringLiteral("list.") + TDatasetExporter::Info(format).extension);

        QVERIFY(m_exporter->ExportToFile(format, path));

        const QString text = contents(format, path);
        // Every format must also carry the header, the footer, the Created: line from the fixed
        // clock, and each column title.
        fragments << "Zorvant Clients" << "End of list: 2 rows" << "Created: Montag, 4. Mai 2026";
        for (int column = 0; column < m_model.columnCount(); ++column)
            fragments << m_model.headerData(column, Qt::Horizontal).toString();
        for (const QString &fragment : std::as_const(fragments))
            QVERIFY2(text.contains(fragment), qPrintable(fragment + " not in:\n" + text));
    }

    // One cell exported as CSV or for the clipboard: the field as the file
    // holds it. The test case runs in the German locale, so a decimal comma
    // makes a number quoted.
    void csvMarksTextsThatSpreadsheetsTakeForFormulas_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<Format>("format");
        // A leading =, +, -, @, tab or carriage return gets an apostrophe; a carriage return or a
        // quote also makes the field quoted. No apostrophe goes to a sign inside the text, a text
        // already starting with one, empty text, or non-text values. So -12.5 is quoted only for
        // its decimal comma and -3 stays bare. Leading or trailing blanks make a field quoted, and
        // a byte array counts as text.
        QTest::newRow("formula") << QVariant("=HYPERLINK(\"http://x\",\"y\")")
                                 << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"" << Format::Csv;
        QTest::newRow("plus") << QVariant("+49 30 1234") << "'+49 30 1234" << Format::Csv;
        QTest::newRow("minus") << QVariant("-2+3") << "'-2+3" << Format::Csv;
        QTest::newRow("at") << QVariant("@SUM(A1:A2)") << "'@SUM(A1:A2)" << Format::Csv;
        QTest::newRow("tab") << QVariant("\t=1+1") << "'\t=1+1" << Format::Csv;
        QTest::newRow("carriage return") << QVariant("\r=1+1") << "\"'\r=1+1\"" << Format::Csv;
        QTest::newRow("text blob") << QVariant(QByteArray("=1+1")) << "'=1+1" << Format::Csv;
        QTest::newRow("sign inside") << QVariant("a=b-c") << "a=b-c" << Format::Csv;
        QTest::newRow("apostrophe already") << QVariant("'=x") << "'=x" << Format::Csv;
        QTest::newRow("blank first") << QVariant(" =x") << "\" =x\"" << Format::Csv;
        QTest::newRow("blank last") << QVariant("x\t") << "\"x\t\"" << Format::Csv;
        QTest::newRow("empty") << QVariant("") << "" << Format::Csv;
        QTest::newRow("negative number") << QVariant(-12.5) << "\"-12,5\"" << Format::Csv;
        QTest::newRow("negative integer") << QVariant(-3) << "-3" << Format::Csv;
        QTest::newRow("date") << QVariant(QDate(2026, 3, 2)) << "02.03.2026" << Format::Csv;
        QTest::newRow("time") << QVariant(QTime(14, 5)) << "14:05" << Format::Csv;
        QTest::newRow("Boolean") << QVariant(false) << "False" << Format::Csv;
        // For the clipboard the guard is kept, a tab becomes a blank after it, and a number's
        // comma needs no quotes.
        QTest::newRow("clipboard formula") << QVariant("=1+1") << "'=1+1" << Format::Clipboard;
        QTest::newRow("clipboard at") << QVariant("@SUM(A1:A2)") << "'@SUM(A1:A2)"
                                      << Format::Clipboard;
        QTest::newRow("clipboard tab") << QVariant("\t=1+1") << "' =1+1" << Format::Clipboard;
        QTest::newRow("clipboard negative number") << QVariant(-12.5) << "-12,5"
                                                   << Format::Clipboard;
    }

    void csvMarksTextsThatSpreadsheetsTakeForFormulas()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, field);
        QFETCH(Format, format);
        QStandardItemModel model(1, 1);
        model.setHorizontalHeaderLabels({"CL_NAME"});
        model.setData(model.index(0, 0), value);
        TDatasetExporter exporter(model);
        const QString path = m_dir.filePath(QStringLiteral("cell.csv"));

        QVERIFY(exporter.ExportToFile(format, path));

        // The byte order mark and header line, the titles, the cell.
        const QStringList lines = readFile(path).split(
            format == Format::Csv ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        // CSV lines end in CRLF and clipboard lines in LF, hence the two separators.
        QCOMPARE(lines.value(2), field);
    }

    // In an American English locale the short date has a year of two digits
    // and the short time is a time of day with AM or PM.
    void durationsAndDatesReadTheSameInEveryLocale()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({"TS_STARTDATE", "TS_ENDDATE", "TS_DURATION", "TS_PAUSE"});
        // The date the test calls unset is written as an empty field. 30 December 1999 has the
        // same day and month but is kept.
        const QDate unset(1899, 12, 30);
        const QList<QVariantList> rows = {
            {QDate(2026, 1, 5), unset, QTime(0, 0), QTime(0, 5, 30)},
            {QDate(1999, 12, 30), QDate(2026, 1, 6), QTime(23, 59, 59), QVariant(QMetaType(QMetaType::QTime))},
        };
        for (const QVariantList &values : rows)
            appendRow(model, values);
        TDatasetExporter exporter(model);
        // Durations are written as 24-hour HH:mm:ss even though the locale's short time has AM or
        // PM, and a null time is written empty. The short date keeps four year digits, as in
        // 1/5/2026.
        exporter.SetDurationFields({"TS_DURATION", "TS_PAUSE"});
        const QString path = m_dir.filePath(QStringLiteral("american.csv"));

        const bool written = exporter.ExportToFile(Format::Csv, path);
        // The locale is put back before QVERIFY, which returns on failure and would otherwise
        // leave the American locale for later tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

        QVERIFY(written);
        const QStringList lines = readFile(path).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.mid(2, 2), QStringList({"1/5/2026,,00:00:00,00:05:30",
                                               "12/30/1999,1/6/2026,23:59:59,"}));
    }

    // "CSV (data)" holds the titles and the rows only, in forms that read the
    // same in every locale (the test case runs in German); texts that
    // spreadsheets take for formulas are guarded, and so is an apostrophe
    // that starts a text, so that readers can take exactly one off.
    void dataCsvReadsTheSameEverywhere()
    {
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({"TS_NOTES", "TS_RATE", "TS_STARTDATE", "TS_ENDDATE", "TS_STARTTIME",
                                         "TS_CREATEDATE", "TS_DURATION", "TS_PAUSE", "PAID"});
        const QList<QVariantList> rows = {
            {"=1+1", 1234.5, QDate(2026, 3, 2), QDate(1899, 12, 30), QTime(14, 5),
             QDateTime(QDate(2026, 1, 5), QTime(17, 45, 3)), QTime(0, 5, 30), QTime(23, 59, 59), true},
            {"'a, \"b\"\nc", -0.1, QVariant(QMetaType(QMetaType::QDate)), QDate(2026, 3, 3), QTime(0, 0),
             QVariant(QMetaType(QMetaType::QDateTime)), QTime(0, 0), QVariant(QMetaType(QMetaType::QTime)), false},
        };
        for (const QVariantList &values : rows)
            appendRow(model, values);
        TDatasetExporter exporter(model);
        exporter.SetDurationFields({"TS_DURATION", "TS_PAUSE"});
        const QString path = m_dir.filePath(QStringLiteral("data.csv"));

        // The file is compared byte for byte. It has no byte order mark, header or footer; it uses
        // a point for decimals, ISO dates and date-times, 24-hour times, lowercase Booleans, and
        // empty fields for nulls and the unset date. Durations drop a leading hour zero (0:05:30)
        // while the start time keeps it (00:00:00). The leading apostrophe is doubled to ''a, and
        // that field is quoted for its comma, quotes and line break.
        QVERIFY(exporter.ExportToFile(Format::CsvData, path));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 QByteArray("TS_NOTES,TS_RATE,TS_STARTDATE,TS_ENDDATE,TS_STARTTIME,TS_CREATEDATE,TS_DURATION,"
                            "TS_PAUSE,PAID\r\n"
                            "'=1+1,1234.5,2026-03-02,,14:05:00,2026-01-05T17:45:03,0:05:30,23:59:59,true\r\n"
                            "\"''a, \"\"b\"\"\nc\",-0.1,,2026-03-03,00:00:00,,0:00:00,,false\r\n"));
    }

    // A character that takes two columns, or a character with a mark or a
    // modifier, keeps the columns after it in line; no value is cut.
    void textColumnsLineUpWhateverTheCharacters()
    {
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({"NAME", "NOTES"});
        const QString note = QStringLiteral("A note of more than fifty characters, all of which "
                                            "are kept in the text export.");
        for (const QString &name : {QStringLiteral("👍🏽ok"), QStringLiteral("cafe\u0301"),
                                    QStringLiteral("日本"), QStringLiteral("abcd")})
            model.appendRow({new QStandardItem(name), new QStandardItem(note)});
        TDatasetExporter exporter(model);
        exporter.SetHeader(QStringLiteral("Notes"));
        const QString path = m_dir.filePath(QStringLiteral("aligned.txt"));

        QVERIFY(exporter.ExportToFile(Format::Text, path));

        const QStringList lines = readFile(path).split(u'\n');
        // Each name takes four display columns. The thumb with its skin modifier takes two, the
        // combining accent none, each wide character two, and abcd four. So every row pads to
        // NAME's width plus two blanks, and the dash line is as long as the uncut note.
        QCOMPARE(lines.mid(2, 6),
                 QStringList({"NAME  NOTES", "----  " + QString(note.size(), u'-'),
                              QStringLiteral("👍🏽ok  ") + note, QStringLiteral("cafe\u0301  ") + note,
                              QStringLiteral("日本  ") + note, "abcd  " + note}));
    }

    void cancelledExportWritesNothing()
    {
        const QString path = m_dir.filePath(QStringLiteral("cancelled.txt"));
        // A progress callback that returns false cancels the export; ExportToFile then fails and
        // leaves no file, not even a partial one.
        QVERIFY(!m_exporter->ExportToFile(Format::Text, path, [](int, int) { return false; }));
        QVERIFY(!QFile::exists(path));
    }

    void dialogSavesTheChosenFormat()
    {
        FakePrompter prompter;
        QString caption, preselected;
        QStringList offered;
        chooseInDialog(prompter, QStringLiteral("HTML"), false, [&](QDialog &dialog) {
            caption = dialog.windowTitle();
            auto *list = dialog.findChild<QListWidget *>(QStringLiteral("FormatList"));
            preselected = list->currentItem()->text();
            for (int i = 0; i < list->count(); ++i)
                offered << list->item(i)->text();
        });
        // The name has no extension, so the file appears as chosen.html.
        prompter.fileNames.enqueue(m_dir.filePath(QStringLiteral("chosen")));

        TExportDialog::Execute(*m_exporter, prompter, m_clock);

        QCOMPARE(caption, QStringLiteral("Export List Contents"));
        // Text is preselected, and the formats are offered in this order.
        QCOMPARE(preselected, QStringLiteral("Text"));
        QCOMPARE(offered, QStringList({"HTML", "Word", "Text", "RTF", "Clipboard", "CSV", "CSV (data)"}));
        QCOMPARE(prompter.fileDialogs.size(), 1);
        QVERIFY(prompter.fileDialogs[0].startsWith(QStringLiteral("Save document|")));
        // The file dialog ends with the chosen format's filter.
        QVERIFY(prompter.fileDialogs[0].endsWith(QStringLiteral("|HTML Documents (*.html)")));
        QVERIFY(readFile(m_dir.filePath(QStringLiteral("chosen.html"))).contains("CL_WEB"));
        // A successful export to a file shows no message.
        QVERIFY(prompter.messages.isEmpty());
    }

    void viewOnlyOpensATemporaryFile()
    {
        FakePrompter prompter;
        chooseInDialog(prompter, QStringLiteral("Word"), true);
        TExportDialog::Execute(*m_exporter, prompter, m_clock);

        // View only asks for no file name: it writes a temporary .docx and opens it through the
        // prompter, which records the path. The test removes that file afterwards.
        QCOMPARE(prompter.documentsOpened.size(), 1);
        const QString path = prompter.documentsOpened[0];
        QVERIFY(path.endsWith(QStringLiteral(".docx")));
        QVERIFY(wordText(path).contains(QStringLiteral("Zorvant Clients")));
        QVERIFY(prompter.fileDialogs.isEmpty());
        QFile::remove(path);
    }

    void clipboardGetsTheList()
    {
        FakePrompter prompter;
        chooseInDialog(prompter, QStringLiteral("Clipboard"), false);

        TExportDialog::Execute(*m_exporter, prompter, m_clock);

        const QString text = QGuiApplication::clipboard()->text();
        // The clipboard holds tab-separated lines, the name's line break becomes a blank, and an
        // information message confirms the copy.
        QVERIFY2(text.contains(QStringLiteral("CL_NAME\tCL_RATE")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Tom & \"Jerry\" {x}\t12,5\t02.03.2026")));
        QVERIFY(text.contains(QStringLiteral("Zoë Müller Second line\t1234,25")));
        QVERIFY(text.contains(QStringLiteral("Created: Montag, 4. Mai 2026")));
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Data was copied to clipboard!")});
    }

    // A long export shows its progress; Cancel there leaves no file, also
    // none of View only's.
    void cancelInTheProgressWindowWritesNoFile_data()
    {
        QTest::addColumn<bool>("viewOnly");
        QTest::newRow("to a file") << false;
        QTest::newRow("view only") << true;
    }

    void cancelInTheProgressWindowWritesNoFile()
    {
        QFETCH(bool, viewOnly);
        FakePrompter prompter;
        chooseInDialog(prompter, QStringLiteral("CSV"), viewOnly);
        const QString path = m_dir.filePath(QStringLiteral("cancelled.csv"));
        prompter.fileNames.enqueue(path);
        const QStringList temporaryBefore = QDir::temp().entryList({"zorvant-export-*"});
        FakeClock clock;
        // Each clock reading moves on by DelayMsecs, so the export outlasts the delay and the
        // progress window shows; the prompter then reports Cancel.
        clock.stepEachReading(TaskProgress::DelayMsecs);
        prompter.cancelProgress = true;

        TExportDialog::Execute(*m_exporter, prompter, clock);

        QCOMPARE(prompter.progressTexts, QStringList{QStringLiteral("Exporting the list...")});
        QVERIFY(!QFile::exists(path));
        // The temporary folder holds the same export files as before, so View only left nothing
        // behind either.
        QCOMPARE(QDir::temp().entryList({"zorvant-export-*"}), temporaryBefore);
        QVERIFY(prompter.documentsOpened.isEmpty());
        // A cancel is not reported as an error.
        QVERIFY(prompter.messages.isEmpty());
    }

    void unwritableTargetIsReported_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("text") << QStringLiteral("Text");
        QTest::newRow("word") << QStringLiteral("Word");
    }

    void unwritableTargetIsReported()
    {
        QFETCH(QString, format);
        FakePrompter prompter;
        chooseInDialog(prompter, format, false);
        // A target inside folders that do not exist cannot be written.
        const QString path = m_dir.filePath(QStringLiteral("missing/folder/list"));
        prompter.fileNames.enqueue(path);

        TExportDialog::Execute(*m_exporter, prompter, m_clock);

        // For both plain Text and the zipped Word format there is one Error message, and it names
        // the path.
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Error);
        QVERIFY2(prompter.messages[0].text.contains(path), qPrintable(prompter.messages[0].text));
    }
};

QTEST_MAIN(TestExporter)
#include "tst_exporter.moc"
