#pragma once

#include "reports/engine/reportoutput.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <functional>

class Clock;
class Prompter;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStatusBar;
class QTimer;
class QToolBar;
class TReport;

// The pages one below the other; only the pages in sight are drawn, so a
// report of thousands of pages scrolls as easily as one of a few.
class TReportPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Fit { None, PageWidth, WholePage };

    TReportPageView(const TReportDocument &document, QWidget *parent = nullptr);

    double Zoom() const { return m_zoom; } // 1 is the paper's real size on screen
    Fit FitMode() const { return m_fit; }
    void SetZoom(double zoom);
    void SetFitMode(Fit fit);
    void ZoomIn();
    void ZoomOut();
    static const QList<int> &ZoomSteps(); // percentages offered

    int CurrentPage() const;
    void ShowPage(int page);
    // Pages from the given one on were added to the document: the view
    // draws them when they come into sight.
    void PagesAdded(int first);
    // The texts of the pages changed (the page count was filled in).
    void Redraw();
    void ShowMatch(int page, int run); // scrolls to a run and marks it
    int MatchPage() const { return m_matchPage; }
    int MatchRun() const { return m_matchRun; }

signals:
    void currentPageChanged(int page);
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    double pixelsPerMillimetre() const;
    QSizeF pagePixels() const;
    double pageStride() const; // a page and the gap below it
    void applyZoom(double zoom);
    void updateScrollBars();
    void notifyPage();

    const TReportDocument &m_document;
    TPageRenderer m_renderer;
    double m_zoom = 1;
    Fit m_fit = Fit::None;
    int m_matchPage = -1;
    int m_matchRun = -1;
    int m_lastPage = -1;
};

// The modal preview of a report: zoom, find, page through, print on the
// default printer, export to PDF, close.
//
// Given a report still being laid out, the preview lays out the rest in
// slices from the event loop while it shows the pages done: the page count
// grows ("Page 1 of 312…") under a progress bar, and the user can scroll,
// zoom, find in the pages so far and close meanwhile. Printing and saving
// first lay out what is left, under a progress window.
class TReportPreview : public QDialog
{
    Q_OBJECT
public:
    // The clock times the progress of printing and saving.
    TReportPreview(const TReportDocument &document, Prompter &prompter, const Clock &clock,
                   QWidget *parent = nullptr);
    TReportPreview(TReport &report, Prompter &prompter, const Clock &clock, QWidget *parent = nullptr);

    // Rows laid out in one slice between two turns of the event loop.
    void SetSliceRows(int rows) { m_sliceRows = rows; }
    // Lays out the next slice at once, as the event loop does when idle;
    // false once nothing is left to lay out.
    bool LayOutSlice();

    TReportPageView *PageView() const { return m_view; }
    // The default printer that Print sends the pages to; the system's unless set.
    void SetDefaultPrinterPaper(DefaultPrinterPaper printerPaper) { m_printerPaper = std::move(printerPaper); }

    void PrintActionExecute();
    void ExportPdfActionExecute();
    void FindActionExecute();

private:
    void layOutInSlices();
    bool finishLayout(); // false when the user cancelled it or it failed
    void layoutFailed();
    void showLayoutProgress();
    QAction *makeAction(QToolBar *toolBar, const QString &name, const QString &text,
                       const QKeySequence &shortcut, const std::function<void()> &slot);
    void showZoom();
    void showPage(int page);
    void zoomChosen(int index);
    void showStatus(const QString &text);

    const TReportDocument &m_document;
    TReport *m_report = nullptr; // while it has rows left to lay out
    Prompter &m_prompter;
    const Clock &m_clock;
    DefaultPrinterPaper m_printerPaper = SystemDefaultPrinterPaper;
    TReportPageView *m_view;
    QComboBox *m_zoomBox;
    QLineEdit *m_findEdit;
    QLabel *m_pageLabel;
    QStatusBar *m_statusBar;
    QLabel *m_statusLabel;
    QProgressBar *m_layoutBar = nullptr;
    QTimer *m_layoutTimer = nullptr;
    bool m_laying = false; // inside a slice or the finishing of the layout
    int m_pagesShown = 0;
    int m_sliceRows = 200;
};
