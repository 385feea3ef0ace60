// The Timesheets page over a seeded database, on 1 000 records and on the
// given number: for opening the page, a click on the "Start Date" title, a
// click on the "Project" title and Reset, the time until the grid first
// paints rows, the time until every row is in (the grid's row count, the
// record count label and the status bar right), and the longest stretch in
// which the window handled no events; then the peak memory. Beside them, in
// the same run, libfbclient's own fetch of the list's statement with and
// without reading the text blobs; and the export of every row as CSV, next
// to libfbclient's fetch with the blobs read. Each size runs in fresh
// processes.
//   zorvant-bench-listload [records] [runs]
#include "peakmemory.h"
#include "core/clock.h"
#include "core/durationformats.h"
#include "data/data.h"
#include "data/sqlfilterclass.h"
#include "framework/baselist.h"
#include "framework/datasetexporter.h"
#include "framework/listgridmodel.h"
#include "screens/listcategories.h"
#include "screens/listtimesheets.h"
#include "nativefetch.h"
#include "seeddata.h"
#include "settings/optionsclass.h"
#include "silentprompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>


#include <algorithm>
#include <cstdio>
#include <vector>

namespace {


// The list's statement with empty criteria and the default order, as the
// page writes it.
QString listStatement()
{
    TSQLFilter filter(QStringLiteral("TIMESHEET"));
    filter.AddJoin(QStringLiteral("PROJECT"), QStringLiteral("PR_PK"), QStringLiteral("TS_PR"));
    filter.AddJoin(QStringLiteral("CLIENT"), QStringLiteral("CL_PK"), QStringLiteral("TS_CL"));
    filter.AddJoin(QStringLiteral("CATEGORIES"), QStringLiteral("CA_PK"), QStringLiteral("TS_CA"));
    filter.AddMatch(QStringLiteral("CL_NAME"), QString());
    filter.AddMatch(QStringLiteral("PR_NAME"), QString(), QStringLiteral("AND"));
    filter.AddOrderBy(QStringLiteral("TS_STARTDATE,TS_STARTTIME"), QString());
    return filter.GetSelectSQL();
}

// One phase of the page: from its start to the grid's first paint with rows
// and to every row being in, with the longest stretch without a heartbeat.
struct Phase
{
    const char *name;
    double firstRows = -1;
    double allRows = -1;
    double longestGap = 0;
    double fetch = -1; // libfbclient alone, the phase's statement, no blobs
    double fetchFirst = -1; // the same, to its first row
};

class PageWatch : public QObject
{
public:
    PageWatch(int records) : m_records(records)
    {
        m_heartbeat.setInterval(2);
        m_heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_heartbeat, &QTimer::timeout, this, [this] { beat(); });
    }

    // Runs start inside the event loop and waits until every row is in.
    bool run(Phase &phase, const std::function<void()> &start)
    {
        m_phase = &phase;
        m_done = false;
        m_clock.start();
        m_lastBeat = 0;
        m_heartbeat.start();
        QTimer::singleShot(0, this, [this, start] {
            m_started = m_clock.nsecsElapsed();
            m_lastBeat = m_started;
            start();
            check();
        });
        // A loop of its own: waiting with pauses would hold the rows up.
        QTimer::singleShot(600000, &m_loop, &QEventLoop::quit);
        m_loop.exec();
        m_heartbeat.stop();
        return m_done;
    }

    void watch(TBaseListFrame *frame)
    {
        m_frame = frame;
        frame->ListGrid->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_phase && m_phase->firstRows < 0 && m_started > 0
            && m_frame->GridModel->rowCount() > 0)
            m_phase->firstRows = (m_clock.nsecsElapsed() - m_started) / 1e6;
        return false;
    }

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_started > 0 && m_phase)
            m_phase->longestGap = std::max(m_phase->longestGap, (now - m_lastBeat) / 1e6);
        m_lastBeat = now;
        check();
    }

    void check()
    {
        if (!m_frame || m_done || m_started <= 0)
            return;
        const QString count = QStringLiteral("Total No. of Records: %1").arg(m_records);
        const QString status = m_frame->JvStatusBar1->currentMessage();
        if (m_frame->GridModel->rowCount() == m_records && m_frame->RecordCountLabel->text() == count
            && (status.startsWith(QLatin1String("Total Duration")) || status.startsWith(QLatin1String("SORTED BY")))
            && m_phase->firstRows >= 0) {
            m_phase->allRows = (m_clock.nsecsElapsed() - m_started) / 1e6;
            // The longest stretch up to this moment counts.
            m_phase->longestGap = std::max(m_phase->longestGap, (m_clock.nsecsElapsed() - m_lastBeat) / 1e6);
            m_done = true;
            m_started = 0;
            m_loop.quit();
        }
    }

    int m_records;
    QTimer m_heartbeat;
    QElapsedTimer m_clock;
    qint64 m_started = 0;
    qint64 m_lastBeat = 0;
    Phase *m_phase = nullptr;
    TBaseListFrame *m_frame = nullptr;
    bool m_done = false;
    QEventLoop m_loop;
};

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The offscreen platform's notes are not the program's.
    if (type != QtDebugMsg && !message.contains(QLatin1String("propagateSizeHints"))
        && !message.contains(QLatin1String("XDG_RUNTIME_DIR")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int child(int argc, char *argv[], const QString &folder, int records)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    QDir::setCurrent(folder);
    SilentPrompter prompter;
    SystemClock clock;
    BuildDurationFormats();
    ProgramOptions = new TProgramOptions(folder + QLatin1Char('/'));
    ProgramOptions->Create();
    dmData = new TdmData(prompter, *ProgramOptions);
    dmData->DataModuleCreate();

    // The default statement once through libfbclient alone, so that every
    // phase starts with the file in the system's cache.
    const QString sql = listStatement();
    int fetched = 0;
    NativeFetch::seconds(ProgramOptions->DatabaseFile(), sql, false, &fetched);
    const double withBlobs = NativeFetch::seconds(ProgramOptions->DatabaseFile(), sql, true, &fetched);

    QWidget window;
    window.resize(1000, 700);
    auto *layout = new QVBoxLayout(&window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    // The main window and its timer are up when the page opens: the first
    // widgets' one-time costs (styles, fonts) are paid on another list.
    delete TBaseListFrame::Create<TListCategoriesFrame>(prompter, clock, &window);

    PageWatch watch(records);
    TListTimesheetsFrame *frame = nullptr;
    Phase open{"open the page"}, sortStart{"click Start Date"}, sortProject{"click Project"},
        reset{"Reset"};
    const std::vector<std::pair<Phase *, std::function<void()>>> phases = {
        {&open,
         [&] {
             frame = TBaseListFrame::Create<TListTimesheetsFrame>(prompter, clock, &window);
             layout->addWidget(frame);
             frame->show();
             watch.watch(frame);
         }},
        {&sortStart, [&] { frame->ListGridTitleClick(2); }},
        {&sortProject, [&] { frame->ListGridTitleClick(0); }},
        {&reset, [&] { frame->ResetAction->trigger(); }},
    };
    for (const auto &[phase, start] : phases) {
        if (!watch.run(*phase, start)) {
            std::fprintf(stderr, "the page did not load every row\n");
            return 1;
        }
        if (phase == &open && frame->ListSQL != sql)
            std::fprintf(stderr, "the page's statement differs from the one measured alone\n");
        // The same statement through libfbclient alone, right after.
        double first = 0;
        phase->fetch = NativeFetch::seconds(ProgramOptions->DatabaseFile(), frame->ListSQL, false,
                                            &fetched, &first) * 1000;
        phase->fetchFirst = first * 1000;
        std::fprintf(stderr, "%s: %s\n", phase->name,
                     qPrintable(frame->ListSQL.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).last()));
    }
    // The whole list, every row in, exported as the Export command writes
    // it: the file written as a stream from the rows in memory.
    for (const auto &[format, name] : {std::pair{TDatasetExporter::Format::Csv, "csv"},
                                      std::pair{TDatasetExporter::Format::CsvData, "csvdata"}}) {
        const QString path = folder + QStringLiteral("/export.csv");
        QElapsedTimer timer;
        timer.start();
        frame->DatasetExporter()->ExportToFile(format, path);
        std::printf("export %s %.1f\n", name, timer.nsecsElapsed() / 1e6);
        std::printf("exportmb %s %.1f\n", name, QFileInfo(path).size() / 1e6);
        QFile::remove(path);
    }
    std::printf("fetchblobs %.1f\n", withBlobs * 1000);
    for (const auto &[phase, start] : phases)
        std::printf("%s|first %.1f\n%s|all %.1f\n%s|gap %.1f\n%s|fetch %.1f\n%s|fetchfirst %.1f\n",
                    phase->name, phase->firstRows, phase->name, phase->allRows, phase->name,
                    phase->longestGap, phase->name, phase->fetch, phase->name, phase->fetchFirst);
    std::printf("peak %.1f\n", peakMegabytes());
    std::fflush(stdout);
    delete frame;
    delete dmData;
    delete ProgramOptions;
    return 0;
}

// Runs the child on one folder several times; the median of each figure.
QMap<QString, double> measure(const QString &folder, int records, int runs)
{
    QMap<QString, QList<double>> figures;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--child"), folder, QString::number(records)});
        process.waitForFinished(-1);
        const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const int space = line.lastIndexOf(' ');
            if (space > 0)
                figures[QString::fromUtf8(line.left(space))] << line.mid(space + 1).toDouble();
        }
    }
    QMap<QString, double> medians;
    for (auto it = figures.begin(); it != figures.end(); ++it) {
        std::sort(it->begin(), it->end());
        medians[it.key()] = it->at(it->size() / 2);
    }
    return medians;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());

    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    const int smallRecords = 1000;
    QTemporaryDir dir;
    const QString small = dir.filePath("small"), large = dir.filePath("large");
    if (!SeedData::PrepareProgramFolder(small, smallRecords) || !SeedData::PrepareProgramFolder(large, records))
        return 1;
    // The temporary project's records do not exist: every seeded record is
    // listed.
    const QMap<QString, double> s = measure(small, smallRecords, runs);
    const QMap<QString, double> l = measure(large, records, runs);
    if (s.isEmpty() || l.isEmpty())
        return 1;

    std::printf("Timesheets page, median of %d runs, milliseconds (%d records | %d records)\n", runs,
                smallRecords, records);
    std::printf("  libfbclient, the list's statement with its blobs read: %.1f | %.1f\n",
                s["fetchblobs"], l["fetchblobs"]);
    for (const char *phase : {"open the page", "click Start Date", "click Project", "Reset"}) {
        const QString p = QString::fromLatin1(phase);
        std::printf("  %s:\n", phase);
        std::printf("    libfbclient fetch, no blobs: %8.1f | %8.1f\n", s[p + "|fetch"], l[p + "|fetch"]);
        std::printf("    libfbclient's first row:     %8.1f | %8.1f\n", s[p + "|fetchfirst"],
                    l[p + "|fetchfirst"]);
        std::printf("    first rows painted:          %8.1f | %8.1f   (%.2f x)\n", s[p + "|first"],
                    l[p + "|first"], l[p + "|first"] / s[p + "|first"]);
        std::printf("    every row in:                %8.1f | %8.1f   (%.2f x the fetch)\n",
                    s[p + "|all"], l[p + "|all"], l[p + "|all"] / l[p + "|fetch"]);
        std::printf("    longest stretch w/o events:  %8.1f | %8.1f\n", s[p + "|gap"], l[p + "|gap"]);
    }
    for (const char *format : {"csv", "csvdata"})
        std::printf("  export as %-8s every row in, %6.1f MB: %8.1f | %8.1f   (%.2f x the fetch with blobs)\n",
                    format, l[QStringLiteral("exportmb %1").arg(format)], s[QStringLiteral("export %1").arg(format)],
                    l[QStringLiteral("export %1").arg(format)],
                    l[QStringLiteral("export %1").arg(format)] / l["fetchblobs"]);
    std::printf("  peak memory, MB:               %8.1f | %8.1f\n", s["peak"], l["peak"]);
    return 0;
}
