#pragma once

#include <QPageSize>
#include <QString>
#include <functional>
#include <optional>

// The default printer as reports see it: its paper size, or nothing when the
// system has no default printer. Everything that asks about the default
// printer takes one of these, so tests hand in their own.
using DefaultPrinterPaper = std::function<std::optional<QPageSize::PageSizeId>()>;

// The system's default printer; the one place that asks the system.
std::optional<QPageSize::PageSizeId> SystemDefaultPrinterPaper();

// The text shown when a report is sent to a printer that cannot be set up.
inline const QString PrinterInitErrorText =
    QStringLiteral("Error encountered while initializing the printer.");

// Before a report goes to the default printer: throws AppError with
// PrinterInitErrorText when there is no default printer.
void CheckDefaultPrinter(const DefaultPrinterPaper &printerPaper = SystemDefaultPrinterPaper);
