/*
 * Checks that LoadGridColumnWidths reads each column's width from columnwidths.ini in the options
 * folder, under a section named for the grid. It also checks that what SaveGridColumnWidths then
 * writes reloads to the same width. Each test points a new global TProgramOptions at a temporary
 * folder and starts without the file. As the data rows expect, a value that is missing, not a
 * number, not positive once rounded, or beyond any widget falls back to 16 for the first column
 * and 64 for the others.
 */
#include "framework/columnwidths.h"
#include "settings/optionsclass.h"

#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TestColumnWidths : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString widthsFile() const { return m_dir.filePath(QStringLiteral("columnwidths.ini")); }

    void writeWidths(const QByteArray &body)
    {
        QFile file(widthsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Every file has the one section Grid, followed by the given lines.
        file.write("[Grid]\n" + body);
    }

    // A grid of three columns as the lists make theirs, each first made 200
    // pixels wide so that a width read from the file shows.
    static void prepare(QTableView &grid, QStandardItemModel &model)
    {
        model.setColumnCount(3);
        grid.setModel(&model);
        // A minimum of 4 lets the fallback of 16 stand instead of being raised to the header's
        // minimum.
        grid.horizontalHeader()->setMinimumSectionSize(4);
        for (int column = 0; column < 3; ++column)
            grid.setColumnWidth(column, 200);
    }

private slots:
    void init()
    {
        // ProgramOptions is global, and the width functions find the file through it.
        ProgramOptions = new TProgramOptions(m_dir.path());
        QFile::remove(widthsFile());
    }

    void cleanup()
    {
        delete ProgramOptions;
        ProgramOptions = nullptr;
    }

    void widthsRead_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("line"); // the section's only line
        QTest::addColumn<int>("width");

        QTest::newRow("a width") << 1 << QByteArray("1=120") << 120;
        // 80.6 rounds to 81, while 0.4 rounds to 0 and so falls back just as zero does.
        QTest::newRow("a fraction rounds") << 2 << QByteArray("2=80.6") << 81;
        // A column with no line in the section also falls back rather than keeping its 200.
        QTest::newRow("missing, first column") << 0 << QByteArray("2=50") << 16;
        QTest::newRow("missing, other column") << 1 << QByteArray("0=20") << 64;
        QTest::newRow("letters, first column") << 0 << QByteArray("0=wide") << 16;
        QTest::newRow("letters") << 1 << QByteArray("1=wide") << 64;
        QTest::newRow("empty") << 2 << QByteArray("2=") << 64;
        QTest::newRow("zero") << 1 << QByteArray("1=0") << 64;
        QTest::newRow("below one pixel") << 1 << QByteArray("1=0.4") << 64;
        QTest::newRow("negative") << 1 << QByteArray("1=-30") << 64;
        QTest::newRow("infinite") << 1 << QByteArray("1=inf") << 64;
        QTest::newRow("not a number") << 1 << QByteArray("1=nan") << 64;
        QTest::newRow("beyond any widget") << 1 << QByteArray("1=1e12") << 64;
    }

    // A width that is not a positive number once gave a column of width 0,
    // which was saved back and stayed hidden.
    void widthsRead()
    {
        QFETCH(int, column);
        QFETCH(QByteArray, line);
        QFETCH(int, width);

        writeWidths(line + "\n");
        QStandardItemModel model;
        QTableView grid;
        prepare(grid, model);
        LoadGridColumnWidths(&grid, QStringLiteral("Grid"), 3);
        QCOMPARE(grid.columnWidth(column), width);

        // Saving, then loading into a fresh grid at 200, shows that the fallback is what gets
        // saved, not a 0 that would hide the column.
        SaveGridColumnWidths(&grid, QStringLiteral("Grid"), 3);
        QStandardItemModel reloadedModel;
        QTableView reloaded;
        prepare(reloaded, reloadedModel);
        LoadGridColumnWidths(&reloaded, QStringLiteral("Grid"), 3);
        QCOMPARE(reloaded.columnWidth(column), width);
    }

    // Without the file, or without the grid's section in it, the widths stay as set.
    void noFileOrSectionLeavesTheWidths()
    {
        QStandardItemModel model;
        QTableView grid;
        prepare(grid, model);
        LoadGridColumnWidths(&grid, QStringLiteral("Grid"), 3);
        QCOMPARE(grid.columnWidth(1), 200);

        writeWidths("1=120\n");
        LoadGridColumnWidths(&grid, QStringLiteral("OtherGrid"), 3);
        QCOMPARE(grid.columnWidth(1), 200);
    }
};

QTEST_MAIN(TestColumnWidths)
#include "tst_columnwidths.moc"
