/*
 * Connects the report engine to program data. RunReport finds and loads a layout, wraps the given
 * model as the report's data source, and routes each variable request to the handler along with a
 * reader for the current row's fields. RunDataModuleReport runs it over the data module's master
 * dataset, using the data module's own value handler.
 */
#include "framework/reportrunner.h"

#include "data/clientdataset.h"
#include "data/data.h"
#include "reports/commonhelpers.h"
#include "reports/engine/report.h"

bool RunReport(Prompter &prompter, const Clock &clock, QString &reportName,
               const QAbstractItemModel &rows, const ReportValueHandler &handler, QWidget *parent)
{
    if (!FindReportFile(prompter, reportName))
        return false;
    TReport report;
    report.LoadFromFile(reportName);
    report.SetClock(clock);
    // The source and the field lambda live in this frame and are captured by reference, so they
    // must outlive the report; this holds because ShowReport shows a modal preview.
    const TModelDataSource source(rows);
    report.SetDataSource(&source);
    const auto field = [&report](const QString &name) { return report.FieldValue(name); };
    report.SetValueHandler(
        [&handler, &field](const QString &name, QString &value) { handler(name, value, field); });
    report.ShowReport(prompter, parent);
    return true;
}

bool RunDataModuleReport(Prompter &prompter, const Clock &clock, const QString &reportName,
                         QWidget *parent)
{
    // The name is copied because RunReport replaces it with the path it finds.
    QString name = reportName;
    return RunReport(prompter, clock, name, *dmData->MasterDataset(),
                     [](const QString &variable, QString &value, const auto &field) {
                         dmData->ReporterGetValue(variable, value, field);
                     },
                     parent);
}
