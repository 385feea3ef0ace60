#pragma once

#include "framework/datasetexporter.h"

#include <QDialog>

class Clock;
class Prompter;
class QListWidget;
class QRadioButton;
class QWidget;

// "Export List Contents": where the list goes (a file, or a temporary file
// that is only viewed) and in which format. Its widgets carry object names
// (ToFileButton, ViewOnlyButton, FormatList, ExportButton, CancelButton).
class TExportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TExportDialog(QWidget *parent = nullptr);

    TDatasetExporter::Format SelectedFormat() const;
    bool ViewOnly() const;

    // The list's Export command: asks through the dialog, then writes the
    // list with a progress window. "Export to file" asks for the file with
    // the save dialog, proposing documentName with the format's extension in
    // the folder used last (the home folder at first); "View only" writes a
    // temporary file and opens it with the desktop's program; the clipboard
    // format copies and says so. Errors are shown, never thrown. The clock
    // times the progress window.
    static void Execute(const TDatasetExporter &exporter, Prompter &prompter, const Clock &clock,
                        QWidget *parent = nullptr,
                        const QString &documentName = QStringLiteral("List"));

private:
    QRadioButton *m_viewOnly;
    QListWidget *m_formats;
};
