/*
 * Works out which paper reports use and where their layout files live, and wraps the prompter's
 * warning, error and message calls for report code. GetPaperSize feeds FindReportFile, so a
 * printer with Letter paper picks the "_ltr" layout and any other paper the "_a4" one.
 */
#include "reports/commonhelpers.h"

#include "core/messages.h"
#include "settings/optionsclass.h"

#include <QFileInfo>
#include <QLocale>

namespace {
QPageSize::PageSizeId localePaper()
{
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                       : QPageSize::A4;
}
} // namespace

QPageSize::PageSizeId GetPaperSize(const DefaultPrinterPaper &printerPaper)
{
    // value_or evaluates localePaper() even when a printer answers, so the locale is read on every
    // call.
    return printerPaper().value_or(localePaper());
}

QString ReportFolder()
{
    return ProgramOptions->ProgramDir() + QStringLiteral("reports/");
}

bool FindReportFile(Prompter &prompter, QString &name, const DefaultPrinterPaper &printerPaper)
{
    if (name.isEmpty())
        return false;
    const bool letter = GetPaperSize(printerPaper) == QPageSize::Letter;
    // Example: base "invoice" on A4 becomes the program folder + "reports/invoice_a4.frf"; name is
    // overwritten even when that file is missing.
    name = ReportFolder() + name + (letter ? QStringLiteral("_ltr") : QStringLiteral("_a4"))
           + QStringLiteral(".frf");
    if (QFileInfo(name).isFile())
        return true;
    prompter.warning(QStringLiteral("Report file ") + name + QStringLiteral(" not found."));
    return false;
}

void ShowCaptionedMessage(Prompter &prompter, const QString &caption, const QString &message,
                          Prompter::Icon kind, Prompter::Buttons buttons)
{
    prompter.message(caption, message, kind, buttons);
}

bool CheckFileExists(Prompter &prompter, const QString &path)
{
    if (QFileInfo(path).isFile())
        return true;
    prompter.error(Messages::format(Msg::FileNotFound, {path}));
    return false;
}
