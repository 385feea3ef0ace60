#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class Clock;
class Prompter;
class QAbstractItemModel;
class QWidget;

// Asks a report variable's value as text; field reads a column of the row the
// report stands on.
using ReportValueHandler = std::function<void(const QString &name, QString &value,
                                              const std::function<QVariant(const QString &)> &field)>;

// Runs a report the way every report of the program runs: finds the layout
// for the paper in use (reportName becomes its full path), loads it,
// prepares the pages over the rows (under a progress window when that takes
// long) and shows the modal preview. False, with nothing shown, when the
// layout is missing (after a warning) or the name is empty; true when the
// report walked the rows, also when the user cancelled it. Errors of the
// layout or the output throw AppError.
bool RunReport(Prompter &prompter, const Clock &clock, QString &reportName,
               const QAbstractItemModel &rows, const ReportValueHandler &handler,
               QWidget *parent = nullptr);

// Runs a report over the data module's prepared master rows (after one of
// its Prepare...Report calls) with the data module's report values.
bool RunDataModuleReport(Prompter &prompter, const Clock &clock, const QString &reportName,
                         QWidget *parent = nullptr);
