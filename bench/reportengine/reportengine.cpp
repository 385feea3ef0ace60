// Times the report engine on a large in-memory timesheet list: preparing the
// pages of the timesheet layout, and writing them to PDF; prints the page
// count, the page model's size and the process's peak memory.
//   zorvant-bench-reportengine [records]
#include "../peakmemory.h"
#include "reports/engine/report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {


// Processor time of the process, which other work on the machine does not
// stretch as it does the elapsed time.
qint64 cpuMilliseconds()
{
    // User and system time are added: 1 s 600000 µs of user time and 0 s 500000 µs of system time
    // give 1000 + 1100 = 2100 ms.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

QString hours(int minutes)
{
    // Whole minutes shown as hh:mm:00, so 135 gives "02:15:00".
    return QString::asprintf("%02d:%02d:00", minutes / 60, minutes % 60);
}

// Rows like the timesheet list's, sorted by client, project and date.
TMemoryDataSource timesheets(int records)
{
    TMemoryDataSource rows({"CL_NAME", "PR_NAME", "CA_NAME", "TS_STARTDATE", "TS_STARTTIME", "TS_ENDTIME",
                            "TS_DURATION", "TS_PAUSE", "TS_RATE", "TS_AMOUNT", "TS_NOTES"});
    // One client per 1000 rows, at least 3: 100000 records give 100 clients, and 2000 give 3.
    const int clients = std::max(3, records / 1000);
    for (int i = 0; i < records; ++i) {
        // Integer division puts the rows into contiguous client blocks in order, and the project
        // expression splits each block into five. With 100000 records and 100 clients, row 250 is
        // Client 0000, Project 1, and row 1000 starts Client 0001 with Project 0.
        const int client = i * clients / records;
        // Durations run from 15 to 494 minutes, and the date moves on one day every 40 rows.
        const int minutes = 15 + (i * 37) % 480;
        rows.AddRow({QStringLiteral("Client %1").arg(client, 4, 10, QLatin1Char('0')),
                     QStringLiteral("Project %1").arg(i * clients * 5 / records % 5),
                     QStringLiteral("Category %1").arg(i % 20), QDate(2020, 1, 1).addDays(i / 40),
                     QTime(8, 0).addSecs(60 * (i % 600)), QTime(8, 0).addSecs(60 * (i % 600 + minutes)),
                     QTime(0, 0).addSecs(60 * minutes), QTime(0, 0).addSecs(60 * (i % 30)), 85.0,
                     85.0 * minutes / 60,
                     i % 7 == 0 ? QStringLiteral("Meeting about the next release") : QString()});
    }
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QApplication is built, because the platform is chosen then; this way the run
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const TMemoryDataSource rows = timesheets(records);
    // Taken before the report is loaded, so the final printout can tell the rows' share of the
    // peak from the engine's.
    const double dataPeak = peakMegabytes();

    TReport report;
    report.LoadFromFile(QStringLiteral(ZORVANT_SOURCE_DIR "/resources/reports/listtimesheets_a4.frf"));
    // rows is declared before report, so it is destroyed after it.
    report.SetDataSource(&rows);
    int group = 0;
    int grand = 0;
    // DURATION adds each row's minutes to group. TOTALDURATION moves group into grand and resets
    // it to 0 through std::exchange, and GTOTALDURATION prints grand. The totals come out right
    // only if the engine asks for every row's DURATION before its group's TOTALDURATION. Indices 6
    // to 9 are TS_DURATION, TS_PAUSE, TS_RATE and TS_AMOUNT in the column list of timesheets.
    report.SetValueHandler([&](const QString &name, QString &value) {
        const int row = report.CurrentRow();
        if (name == u"DURATION") {
            // 01:30:00 is 5400000 ms since midnight, which gives 90 minutes.
            const int minutes = rows.Value(row, 6).toTime().msecsSinceStartOfDay() / 60000;
            group += minutes;
            value = hours(minutes);
        } else if (name == u"TOTALDURATION") {
            grand += group;
            value = hours(std::exchange(group, 0));
        } else if (name == u"GTOTALDURATION") {
            value = hours(grand);
        } else if (name == u"PAUSE") {
            value = rows.Value(row, 7).toTime().toString(QStringLiteral("hh:mm:ss"));
        } else if (name == u"RATE" || name == u"TOTALAMOUNT") {
            value = QString::number(rows.Value(row, name == u"RATE" ? 8 : 9).toDouble());
        } else if (name == u"PAGEFOOTER") {
            value = QStringLiteral("Zorvant Time Tracker");
        }
    });

    QElapsedTimer timer;
    timer.start();
    qint64 cpu = cpuMilliseconds();
    report.PrepareReport();
    const qint64 prepareMs = timer.elapsed();
    const qint64 prepareCpu = cpuMilliseconds() - cpu;
    const TReportDocument &document = report.Document();

    // The folder and the PDF in it are removed when folder leaves scope at the end of main, after
    // the file's size has been read below.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("timesheets.pdf"));
    timer.restart();
    cpu = cpuMilliseconds();
    report.ExportPdf(pdf);
    const qint64 pdfMs = timer.elapsed();
    const qint64 pdfCpu = cpuMilliseconds() - cpu;

    std::printf("records:              %d\n", records);
    std::printf("pages:                %d\n", document.PageCount());
    std::printf("prepare:              %lld ms (%lld ms processor time)\n", prepareMs, prepareCpu);
    std::printf("page model:           %.1f MB\n", document.MemoryUsage() / 1048576.0);
    std::printf("PDF export:           %lld ms (%lld ms processor time), %.1f MB file\n", pdfMs, pdfCpu,
                QFileInfo(pdf).size() / 1048576.0);
    std::printf("peak memory:          %.0f MB (%.0f MB after building the rows)\n", peakMegabytes(), dataPeak);
    return 0;
}
