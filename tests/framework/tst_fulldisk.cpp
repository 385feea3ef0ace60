// The program's small files on a full disk: a write that did not reach the
// disk is reported, and the file keeps what it held.
#include "common/fulldisk.h"
#include "core/apperror.h"
#include "core/wholefile.h"
#include "framework/windowplacement.h"
#include "settings/optionsclass.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Runs each of the three writers once normally, once inside a FullDisk scope and once after it,
// checking that the failed write changed nothing.
class TestFullDisk : public QObject
{
    Q_OBJECT

    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as the text "(none)", which is neither empty nor
        // equal to real content, so a file that vanished fails the comparisons below.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

private slots:
    void writersKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("a whole file") << "whole";
        QTest::newRow("the window placement") << "placement";
        QTest::newRow("the options") << "options";
    }

    void writersKeepTheOldFile()
    {
        QFETCH(QString, writer);
        QTemporaryDir dir;
        TProgramOptions options(dir.path());
        const QString path = writer == "whole" ? dir.filePath("file.txt")
                             : writer == "placement" ? dir.filePath("mainform.xml")
                                                     : options.FileName();
        // Each call writes content built from left, so the writes of 10, 20 and 30 differ;
        // WriteWholeFile's false result is turned into an AppError so that all three writers fail
        // the same way for the catch below.
        const auto write = [&](int left) {
            QString error;
            if (writer == "whole") {
                if (!WriteWholeFile(path, QByteArray::number(left), &error))
                    throw AppError(error);
            } else if (writer == "placement") {
                WriteWindowPlacement(path, {TWindowPlacement::Normal, 96, QRect(left, 0, 600, 500)});
            } else {
                options.DefaultRate = left;
                options.SaveOptions();
            }
        };
        write(10);
        const QByteArray before = bytes(path);
        QVERIFY(!before.isEmpty());
        QString error;
        {
            // full lives only for write(20); leaving the block ends it before the checks and
            // before write(30).
            FullDisk full;
            try {
                write(20);
            } catch (const AppError &e) {
                error = e.message();
            }
        }
        QVERIFY2(!error.isEmpty(), "the write looked good");
        QVERIFY2(error.contains("large") || error.contains("space") || error.contains("full"), qPrintable(error));
        QCOMPARE(bytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left
        // Once full is gone, a write must go through again and replace the kept content.
        write(30);
        QVERIFY(bytes(path) != before);
    }
};

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
