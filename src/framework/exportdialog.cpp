/*
 * Builds the export choice dialog and carries out one export from it. Execute shows the dialog,
 * reads the chosen format and the view-only switch, and then does one of three things: copies to
 * the clipboard, writes a file the user names, or writes a temporary file and opens it. Each write
 * runs through withProgress, which passes the exporter's progress reports to the progress window
 * and passes its answer back to the exporter. lastFolder keeps the folder of the last named file
 * for the rest of the run, so the next save dialog proposes it. Everything after the dialog closes
 * runs inside guarded with the prompter.
 */
#include "framework/exportdialog.h"

#include "core/apperror.h"
#include "core/prompter.h"
#include "core/taskprogress.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

using Format = TDatasetExporter::Format;

namespace {

// Sets the object name and returns the same widget, so a widget can be named inline where it is
// added to a layout.
QWidget *named(QWidget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Runs an export with the progress window, which also lets the user cancel.
bool withProgress(Prompter &prompter, const Clock &clock,
                  const std::function<bool(const TDatasetExporter::Progress &)> &work)
{
    TaskProgress progress(prompter, clock, QStringLiteral("Exporting the list..."));
    // Whatever the progress window's update returns goes back to the exporter as its answer on
    // whether to go on, and withProgress returns the exporter's result.
    return work([&progress](int done, int total) { return progress.update(done, total); });
}

QString temporaryFile(const TDatasetExporter::FormatInfo &info)
{
    // QTemporaryFile replaces the XXXXXX with a unique part, and the extension follows it, e.g.
    // zorvant-export-a1b2c3.<extension>.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("zorvant-export-XXXXXX.")
                                              + info.extension));
    // The file must outlive this function, because the viewer opens it after the export; it is not
    // removed when file goes out of scope.
    file.setAutoRemove(false);
    // Opening is what creates the file and fixes its name, so fileName() is returned only after a
    // successful open.
    if (!file.open())
        throw AppError(QStringLiteral("No temporary file could be created:\n%1")
                           .arg(file.errorString()));
    return file.fileName();
}

// The folder the last export went to, for this run of the program.
QString &lastFolder()
{
    // A function-local static, set to the home folder on first use and afterwards updated by
    // chosenFile.
    static QString folder = QDir::homePath();
    return folder;
}

// The file the user names, given the format's extension when it has none.
QString chosenFile(Prompter &prompter, const TDatasetExporter::FormatInfo &info,
                   const QString &documentName)
{
    const QString proposed = QDir(lastFolder()).filePath(documentName + QLatin1Char('.') + info.extension);
    QString path = prompter.saveFileName(QStringLiteral("Save document"), proposed, info.filter());
    // An empty path is passed back unchanged, and Execute then stops without writing anything.
    if (path.isEmpty())
        return path;
    // Example: "report" becomes "report.<extension>", while "report.old" keeps its own suffix even
    // when it differs from the format's.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + info.extension;
    // Only a named file updates the remembered folder; an empty answer leaves it as it was.
    lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

} // namespace

TExportDialog::TExportDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("Export List Contents"));

    auto *toFile = new QRadioButton(QStringLiteral("Export &to file"));
    toFile->setChecked(true);
    m_viewOnly = new QRadioButton(QStringLiteral("&View only"));
    m_formats = new QListWidget;
    for (const TDatasetExporter::FormatInfo &info : TDatasetExporter::Formats()) {
        auto *item = new QListWidgetItem(info.name, m_formats);
        // The format enum is stored as an int so that SelectedFormat can turn the current item
        // back into it.
        item->setData(Qt::UserRole, int(info.format));
        // Text is preselected; SelectedFormat reads currentItem, which this selection supplies.
        if (info.format == Format::Text)
            m_formats->setCurrentItem(item);
    }
    auto *formatsLabel = new QLabel(QStringLiteral("E&xport formats:"));
    formatsLabel->setBuddy(m_formats);
    m_formats->setAccessibleName(QStringLiteral("Export formats"));
    auto *exportButton = new QPushButton(QStringLiteral("&Export"));
    exportButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("&Cancel"));
    connect(exportButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on a format acts as Export.
    connect(m_formats, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(named(exportButton, "ExportButton"));
    buttons->addWidget(named(cancelButton, "CancelButton"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(named(toFile, "ToFileButton"));
    layout->addWidget(named(m_viewOnly, "ViewOnlyButton"));
    layout->addWidget(formatsLabel);
    layout->addWidget(named(m_formats, "FormatList"));
    layout->addLayout(buttons);
}

Format TExportDialog::SelectedFormat() const
{
    return Format(m_formats->currentItem()->data(Qt::UserRole).toInt());
}

bool TExportDialog::ViewOnly() const
{
    return m_viewOnly->isChecked();
}

void TExportDialog::Execute(const TDatasetExporter &exporter, Prompter &prompter,
                            const Clock &clock, QWidget *parent, const QString &documentName)
{
    TExportDialog dialog(parent);
    // Cancelling the dialog ends the command with nothing written.
    if (prompter.runDialog(dialog) != QDialog::Accepted)
        return;
    const TDatasetExporter::FormatInfo &info = TDatasetExporter::Info(dialog.SelectedFormat());
    const bool viewOnly = dialog.ViewOnly();
    guarded(prompter, [&] {
        // The clipboard format uses no file, so neither the save dialog nor a temporary file is
        // involved; the message appears only when the copy returned true.
        if (info.format == Format::Clipboard) {
            if (withProgress(prompter, clock, [&](const auto &progress) {
                    return exporter.CopyToClipboard(progress);
                }))
                prompter.information(QStringLiteral("Data was copied to clipboard!"));
            return;
        }
        // View only never asks for a name; the temporary file already exists before the write,
        // which is why a failed view-only write removes it below.
        const QString path = viewOnly ? temporaryFile(info) : chosenFile(prompter, info, documentName);
        if (path.isEmpty())
            return;
        const bool written = withProgress(prompter, clock, [&](const auto &progress) {
            return exporter.ExportToFile(info.format, path, progress);
        });
        // A file the user named stays as written, whether or not the export finished.
        if (!viewOnly)
            return;
        // An unfinished temporary file is deleted instead of being opened.
        if (!written) {
            QFile::remove(path);
            return;
        }
        // A finished temporary file is handed to the desktop and stays in place after viewing.
        if (!prompter.openDocument(path))
            prompter.error(QStringLiteral("The file %1 could not be opened.")
                               .arg(QDir::toNativeSeparators(path)));
    });
}
