/*
 * Asks Qt for the default printer's paper, and turns a missing printer into an AppError before
 * printing.
 */
#include "reports/engine/defaultprinter.h"

#include "core/apperror.h"

#include <QPrinterInfo>

std::optional<QPageSize::PageSizeId> SystemDefaultPrinterPaper()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        return std::nullopt;
    return printer.defaultPageSize().id();
}

void CheckDefaultPrinter(const DefaultPrinterPaper &printerPaper)
{
    // Only an empty optional throws; any paper size passes.
    if (!printerPaper())
        throw AppError(PrinterInitErrorText);
}
