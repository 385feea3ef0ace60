#pragma once

#include "data/import/importplan.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;

// The preview of an import, before anything is stored: the format found, the
// counts, the clients, projects and categories to create and those found,
// the records skipped as already present, and every row that cannot be read
// with its line and reason. When no date of the file tells day from month
// the user chooses the order (the plan is made again); when rows cannot be
// read the user may leave them out, otherwise Import stays disabled. Import
// accepts, Cancel stores nothing.
class TImportPreviewForm : public QDialog
{
    Q_OBJECT
public:
    // Makes the plan again with the given order of day and month.
    using Replan = std::function<TImportPlan(TDateOrder order)>;

    TImportPreviewForm(const QString &file, TImportPlan plan, Replan replan, QWidget *parent = nullptr);

    const TImportPlan &Plan() const { return m_plan; }

    QLabel *FileName;                // the file read
    QPlainTextEdit *Summary;         // the plan as text
    QComboBox *DateOrder;            // the order of day and month, when the file does not tell
    QCheckBox *LeaveOutUnreadable;   // import without the rows that cannot be read
    QDialogButtonBox *Buttons;       // Import and Cancel

private:
    void showPlan();
    void DateOrderChange();

    TImportPlan m_plan;
    Replan m_replan;
};
