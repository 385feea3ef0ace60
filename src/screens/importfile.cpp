#include "screens/importfile.h"

#include "core/clock.h"
#include "core/prompter.h"
#include "data/busycursor.h"
#include "data/data.h"
#include "data/import/importplan.h"
#include "data/import/importreader.h"
#include "data/import/importstore.h"
#include "data/import/importtext.h"
#include "screens/importpreview.h"
#include "settings/optionsclass.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProgressDialog>

namespace {

const QString ImportFilter = QStringLiteral("Time records (*.csv *.tsv *.txt *.json);;All files (*)");

// The file's text is read once; each plan reads the records from it.
TImportPlan planOf(const QString &text, TDateOrder order)
{
    BusyCursor busy;
    return MakeImportPlan(*dmData, ImportFormats::Read(text, {order}), ProgramOptions->DefaultRate);
}

bool store(const TImportPlan &plan, const Clock &clock, QWidget *parent)
{
    QProgressDialog progress(QStringLiteral("Importing %1 records...").arg(plan.records.size()),
                             QStringLiteral("Cancel"), 0, int(plan.records.size()), parent);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowTitle(QStringLiteral("Import"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    return StoreImportPlan(*dmData, plan, clock.now(), [&progress](qint64 done, qint64) {
        progress.setValue(int(done));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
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
    if (prompter.runDialog(preview) != QDialog::Accepted || (parent && !owner))
        return false;
    const TImportPlan &plan = preview.Plan();
    if (!store(plan, clock, parent)) {
        prompter.information(QStringLiteral("The import was cancelled; nothing was stored."));
        return false;
    }
    prompter.information(QStringLiteral("%1 records imported.").arg(plan.records.size()));
    return true;
}
