/*
 * File > Import: it asks for a file, reads its text once under a busy cursor, and makes a first
 * plan with the date order unknown. The preview can then make the plan again in another order from
 * the same text. When the preview is accepted and the window still exists, the chosen plan is
 * stored under a progress window. Returns true only when the store succeeds; a cancelled store is
 * reported and returns false.
 */
#include "screens/importfile.h"

#include "core/clock.h"
#include "core/prompter.h"
#include "core/taskprogress.h"
#include "data/busycursor.h"
#include "data/data.h"
#include "data/import/importplan.h"
#include "data/import/importreader.h"
#include "data/import/importstore.h"
#include "data/import/importtext.h"
#include "screens/importpreview.h"
#include "settings/optionsclass.h"

#include <QDir>
#include <QPointer>

namespace {

const QString ImportFilter = QStringLiteral("Time records (*.csv *.tsv *.txt *.json);;All files (*)");

// The file's text is read once; each plan reads the records from it.
TImportPlan planOf(const QString &text, TDateOrder order)
{
    BusyCursor busy;
    // The default rate and billing from the program options go into the plan along with the
    // records read from the text.
    return MakeImportPlan(*dmData, ImportFormats::Read(text, {order}), ProgramOptions->DefaultRate,
                          ProgramOptions->Billing);
}

bool store(Prompter &prompter, const TImportPlan &plan, const Clock &clock)
{
    // The progress title gives the count, e.g. "Importing 120 records...". A false result from
    // StoreImportPlan means the store was cancelled.
    TaskProgress progress(prompter, clock,
                          QStringLiteral("Importing %1 records...").arg(plan.records.size()));
    return StoreImportPlan(*dmData, plan, clock.now(), progress.callback());
}

} // namespace

bool ImportFile(Prompter &prompter, const Clock &clock, QWidget *parent)
{
    const QString file = prompter.openFileName(QStringLiteral("Import"), QDir::homePath(), ImportFilter);
    if (file.isEmpty())
        return false;
    QString text;
    {
        BusyCursor busy;
        text = ImportText::ReadFile(file);
    }
    // The window may close while the preview is open (the session ends).
    const QPointer<QWidget> owner(parent);
    TImportPreviewForm preview(file, planOf(text, TDateOrder::Unknown),
                               [&text](TDateOrder order) { return planOf(text, order); }, parent);
    // If the parent was destroyed during the preview, the function stops before storing, even when
    // Import was pressed.
    if (prompter.runDialog(preview) != QDialog::Accepted || (parent && !owner))
        return false;
    const TImportPlan &plan = preview.Plan();
    if (!store(prompter, plan, clock)) {
        prompter.information(QStringLiteral("The import was cancelled; nothing was stored."));
        return false;
    }
    prompter.information(QStringLiteral("%1 records imported.").arg(plan.records.size()));
    return true;
}
