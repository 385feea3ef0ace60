#pragma once

#include "reports/engine/defaultprinter.h"
#include "reports/engine/reportdatasource.h"
#include "reports/engine/reportdocument.h"
#include "reports/engine/reportlayout.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class Clock;
class Prompter;
class QWidget;

// A report object: a layout, the rows it walks and the handler it asks for
// the values of variables. PrepareReport walks the rows once, in order, and
// lays the bands out into pages; the pages can then be previewed, printed or
// written to PDF.
//
// The handler is asked for each variable of a band each time the band is
// printed: a master data band's once per row, a group footer's once after the
// rows of its group, the summary's once after the last group, the page
// header's and page footer's once per page. While it is asked, CurrentRow()
// and FieldValue() tell the row the band belongs to.
class TReport
{
public:
    // name: the variable as written in the layout; value: the text to print,
    // passed in empty. A handler that does not know the name leaves it.
    using ValueHandler = std::function<void(const QString &name, QString &value)>;

    TReport();
    ~TReport();

    // Throws AppError naming the file when it is missing or not a valid
    // layout; the layout loaded before stays in place then.
    void LoadFromFile(const QString &fileName);
    void SetLayout(const TReportLayout &layout);
    const TReportLayout &Layout() const { return m_layout; }

    // The source is not owned; without one the report has no rows.
    void SetDataSource(const TReportDataSource *source) { m_source = source; }
    void SetValueHandler(ValueHandler handler) { m_valueHandler = std::move(handler); }
    void SetClock(const Clock &clock) { m_clock = &clock; } // for [DATE] and [TIME]
    // The default printer that Print and the preview's Print use; the
    // system's unless set.
    void SetDefaultPrinterPaper(DefaultPrinterPaper printerPaper) { m_printerPaper = std::move(printerPaper); }

    // The row the engine stands on while it asks the handler; -1 outside
    // PrepareReport and when there are no rows.
    int CurrentRow() const { return m_currentRow; }
    // A column of the current row; invalid without a row or such a column.
    QVariant FieldValue(const QString &fieldName) const;

    // Throws AppError when no layout was loaded. progress hears of each row;
    // when it answers false the preparation stops, returns false and the
    // pages prepared before stay.
    bool PrepareReport(const std::function<bool(qint64 done, qint64 total)> &progress = {});
    const TReportDocument &Document() const { return *m_document; }

    // Prepares the pages, under a progress window when it takes long, and
    // shows them in the modal preview; nothing is shown when the user
    // cancels the preparation (false then).
    bool ShowReport(Prompter &prompter, QWidget *parent = nullptr);
    void ShowPreparedReport(Prompter &prompter, QWidget *parent = nullptr);

    // Both throw AppError when the output cannot be written.
    void ExportPdf(const QString &fileName) const;
    void Print() const; // the default printer, no print dialog

private:
    friend class TReportBuilder;

    TReportLayout m_layout;
    bool m_hasLayout = false;
    const TReportDataSource *m_source = nullptr;
    ValueHandler m_valueHandler;
    const Clock *m_clock;
    DefaultPrinterPaper m_printerPaper = SystemDefaultPrinterPaper;
    int m_currentRow = -1;
    QHash<QString, int> m_fieldIndex; // upper-case column name -> column
    std::unique_ptr<TReportDocument> m_document;
};
