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
class TReportBuilder;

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

    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // Throws AppError when no layout was loaded. progress hears of each row;
    // when it answers false the preparation stops, returns false and the
    // pages prepared before stay.
    bool PrepareReport(const Progress &progress = {});
    const TReportDocument &Document() const { return *m_document; }

    // The pages laid out a part at a time, so the first ones can be shown
    // while the rest are laid out: StartReport begins a new document (throws
    // AppError when no layout was loaded), each ContinueReport lays out up
    // to rows more rows (all that are left when negative) and, after the
    // last, finishes the document. The handler is asked in the same order
    // as by PrepareReport, so the pages come out the same. ContinueReport
    // answers false when progress stopped it; the layout can go on later.
    void StartReport();
    bool ContinueReport(qint64 rows, const Progress &progress = {});
    // Lays out until the first page is done (or the report, when shorter).
    bool PrepareFirstPage(const Progress &progress = {});
    bool ReportComplete() const { return m_document->complete; }
    qint64 RowsLaidOut() const;
    qint64 RowCount() const;

    // Lays out the first page, under a progress window when that takes
    // long, and shows the pages in the modal preview, which lays out the
    // rest while it shows; nothing is shown when the user cancels before
    // the first page is done (false then; the layout can go on later).
    bool ShowReport(Prompter &prompter, QWidget *parent = nullptr);
    void ShowPreparedReport(Prompter &prompter, QWidget *parent = nullptr);

    // Both lay out what is left of the report first, and throw AppError
    // when the output cannot be written.
    void ExportPdf(const QString &fileName);
    void Print(); // the default printer, no print dialog

private:
    friend class TReportBuilder;

    void indexFields(); // throws AppError without a layout
    std::unique_ptr<TReportDocument> newDocument() const;
    // Lays out up to rows rows, stopping once the document holds pages pages.
    bool layOut(qint64 rows, int pages, const Progress &progress);

    TReportLayout m_layout;
    bool m_hasLayout = false;
    const TReportDataSource *m_source = nullptr;
    ValueHandler m_valueHandler;
    const Clock *m_clock;
    DefaultPrinterPaper m_printerPaper = SystemDefaultPrinterPaper;
    int m_currentRow = -1;
    QHash<QString, int> m_fieldIndex; // upper-case column name -> column
    std::unique_ptr<TReportDocument> m_document;
    std::unique_ptr<TReportBuilder> m_builder; // while the document is laid out in parts
};
