// A timesheet report over a seeded database rendered to PDF: the time of a
// plain fetch of the rows (through the Qt driver, every value read), of
// libfbclient's own fetch with and without the text blobs, of the report
// query into memory, of laying out the first page as the preview does, of
// laying out all pages (which reads the notes) and of writing the PDF, the
// page count and the peak memory.
//   zorvant-bench-reportpdf [records]
#include "peakmemory.h"
#include "core/clock.h"
#include "core/durationformats.h"
#include "core/prompter.h"
#include "createdatabase.h"
#include "data/clientdataset.h"
#include "data/data.h"
#include "data/sqlquery.h"
#include "reports/engine/report.h"
#include "nativefetch.h"
#include "seeddata.h"
#include "silentprompter.h"
#include "settings/optionsclass.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>

namespace {
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString database = dir.filePath("database/zorvantdb.fdb");
    QString error;
    SeedData::Counts counts;
    if (!CreateDatabase::create(database, &error) || !SeedData::seed(database, records, &counts, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    BuildDurationFormats();
    SilentPrompter prompter;
    SystemClock clock;
    ProgramOptions = new TProgramOptions(dir.path());
    dmData = new TdmData(prompter, *ProgramOptions);
    try {
        dmData->DataModuleCreate();
        QElapsedTimer timer;

        // The report's statement, fetched row by row and thrown away.
        dmData->PrepareTimesheetReport({}, {}, 0, 0, false, false);
        const QString sql = dmData->MasterDataset()->CommandText();
        dmData->MasterDataset()->Close();
        timer.start();
        TSQLQuery query(*dmData);
        query.SetSQL(sql);
        query.Open();
        int fetched = 0;
        const int columns = query.query().record().count();
        while (query.Next()) {
            for (int i = 0; i < columns; ++i)
                query.query().value(i);
            ++fetched;
        }
        query.Close();
        const double fetchSeconds = timer.nsecsElapsed() / 1e9;
        int nativeRows = 0;
        const double nativeSeconds = NativeFetch::seconds(ProgramOptions->DatabaseFile(), sql, false, &nativeRows);
        const double nativeBlobSeconds = NativeFetch::seconds(ProgramOptions->DatabaseFile(), sql, true, &nativeRows);

        timer.restart();
        dmData->PrepareTimesheetReport({}, {}, 0, 0, false, false);
        const double querySeconds = timer.nsecsElapsed() / 1e9;

        TReport report;
        report.LoadFromFile(QStringLiteral(ZORVANT_SOURCE_DIR) + "/resources/reports/listtimesheets_a4.frf");
        report.SetClock(clock);
        const TModelDataSource source(*dmData->MasterDataset());
        report.SetDataSource(&source);
        report.SetValueHandler([&report](const QString &name, QString &value) {
            dmData->ReporterGetValue(name, value,
                                     [&report](const QString &field) { return report.FieldValue(field); });
        });
        // As the preview lays it out: the first page, then the rest.
        timer.restart();
        report.StartReport();
        report.PrepareFirstPage();
        const double firstPageSeconds = timer.nsecsElapsed() / 1e9;
        report.ContinueReport(-1);
        const double prepareSeconds = timer.nsecsElapsed() / 1e9;
        timer.restart();
        report.ExportPdf(dir.filePath("report.pdf"));
        const double pdfSeconds = timer.nsecsElapsed() / 1e9;
        const double total = querySeconds + prepareSeconds + pdfSeconds;

        std::printf("timesheet report over %d seeded records (%d rows reported)\n", records, fetched);
        std::printf("  plain fetch of the rows:    %6.2f s (Qt driver, every value)\n", fetchSeconds);
        std::printf("  libfbclient's own fetch:    %6.2f s without the blobs, %.2f s reading them\n",
                    nativeSeconds, nativeBlobSeconds);
        std::printf("  report query into memory:   %6.2f s\n", querySeconds);
        std::printf("  first page ready:           %6.2f s after the rows are in (%.3f x the whole layout)\n",
                    firstPageSeconds, firstPageSeconds / prepareSeconds);
        std::printf("  pages laid out:             %6.2f s (%d pages, page model %.1f MB)\n",
                    prepareSeconds, report.Document().PageCount(),
                    report.Document().MemoryUsage() / 1048576.0);
        std::printf("  PDF written:                %6.2f s (%.1f MB)\n", pdfSeconds,
                    QFileInfo(dir.filePath("report.pdf")).size() / 1048576.0);
        std::printf("  whole report:               %6.2f s = %.1f x the plain fetch, %.1f x libfbclient's "
                    "fetch with the blobs\n",
                    total, total / fetchSeconds, total / nativeBlobSeconds);
        std::printf("  peak memory:                %6.0f MB\n", peakMegabytes());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    delete dmData;
    delete ProgramOptions;
    return 0;
}
