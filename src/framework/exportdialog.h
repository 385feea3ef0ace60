#pragma once

#include "framework/datasetexporter.h"

#include <QDialog>
#include <functional>

class Prompter;
class QListWidget;
class QRadioButton;
class QUrl;
class QWidget;

// "Export List Contents": where the list goes (a file, or a temporary file
// that is only viewed) and in which format. Its widgets carry object names
// (ToFileButton, ViewOnlyButton, FormatList, ExportButton, CancelButton).
class TExportDialog : public QDialog
{
    Q_OBJECT
public:
    // Opens a written file in the desktop's viewer for its type.
    using FileOpener = std::function<bool(const QUrl &)>;

    explicit TExportDialog(QWidget *parent = nullptr);

    TDatasetExporter::Format SelectedFormat() const;
    bool ViewOnly() const;

    // The list's Export command: asks through the dialog, then writes the
    // list with a progress window. "Export to file" asks for the file with
    // the save dialog; "View only" writes a temporary file and opens it; the
    // clipboard format copies and says so. Errors are shown, never thrown.
    // Without an opener the desktop's is used.
    static void Execute(const TDatasetExporter &exporter, Prompter &prompter,
                        QWidget *parent = nullptr, const FileOpener &open = {});

private:
    QRadioButton *m_viewOnly;
    QListWidget *m_formats;
};
