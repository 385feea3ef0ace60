#pragma once

#include "core/prompter.h"
#include "reports/engine/defaultprinter.h"

#include <QPageSize>
#include <QString>

// The default printer (DefaultPrinterPaper, SystemDefaultPrinterPaper,
// CheckDefaultPrinter and PrinterInitErrorText) is the report engine's, which
// prints through the same check.

// The default printer's paper size; with no printer, the locale's paper
// (Letter where the locale measures in US units, else A4), so reports can be
// previewed and saved on a machine without a printer.
QPageSize::PageSizeId GetPaperSize(const DefaultPrinterPaper &printerPaper = SystemDefaultPrinterPaper);

// The folder of the report layouts: the program's folder + "reports/".
QString ReportFolder();

// Turns a report base name into the full path of its layout file, "_ltr" for
// Letter paper and "_a4" for any other, and says whether the file exists
// (warning the user when it does not). An empty name returns false silently
// and stays empty.
bool FindReportFile(Prompter &prompter, QString &name,
                    const DefaultPrinterPaper &printerPaper = SystemDefaultPrinterPaper);

// A message box of the given kind and buttons with its own caption; the
// answer is not returned.
void ShowCaptionedMessage(Prompter &prompter, const QString &caption, const QString &message,
                          Prompter::Icon kind, Prompter::Buttons buttons);

// True when the file exists; otherwise an error box with message 20 naming
// the path, and false.
bool CheckFileExists(Prompter &prompter, const QString &path);
