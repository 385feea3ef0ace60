/*
 * Shows a report's pages in a scrolling dialog, even while the report is still being laid out.
 * TReportPageView stacks the finished pages vertically with Gap pixels around them and maps scroll
 * positions to page indices through pageStride. It paints only the visible pages, through a
 * TPageRenderer. Zoom is a factor on the screen's millimetre scale, either set directly or derived
 * from a fit mode that each resize applies again. TReportPreview builds the toolbar, zoom box,
 * page label, find box and status bar around the view. Given an unfinished TReport, it lays out
 * rows in slices on a zero-interval timer; printing and PDF export first finish the layout in one
 * guarded call.
 */
#include "reports/engine/reportpreview.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "core/taskprogress.h"
#include "reports/engine/report.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <climits>

namespace {
constexpr double Gap = 16; // pixels around and between the pages
}

TReportPageView::TReportPageView(const TReportDocument &document, QWidget *parent)
    : QAbstractScrollArea(parent), m_document(document), m_renderer(document)
{
    setObjectName(QStringLiteral("PageView"));
    // paintEvent fills the whole exposed area itself, so Qt's own background fill would only be
    // painted over.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
}

const QList<int> &TReportPageView::ZoomSteps()
{
    // The steps are ascending percentages. ZoomIn and ZoomOut search them in order, and the zoom
    // box lists them as its third and later items.
    static const QList<int> steps = {25, 50, 75, 100, 125, 150, 200, 300, 400};
    return steps;
}

double TReportPageView::pixelsPerMillimetre() const
{
    // At 96 dpi and zoom 1 this is about 3.78.
    return logicalDpiX() / 25.4 * m_zoom;
}

QSizeF TReportPageView::pagePixels() const
{
    return m_document.PaperSize() * pixelsPerMillimetre();
}

double TReportPageView::pageStride() const
{
    // The distance from one page's top to the next page's top.
    return pagePixels().height() + Gap;
}

void TReportPageView::SetZoom(double zoom)
{
    // An explicit zoom ends fitting, so a later resize keeps this zoom.
    m_fit = Fit::None;
    applyZoom(zoom);
}

void TReportPageView::SetFitMode(Fit fit)
{
    m_fit = fit;
    if (fit == Fit::None)
        return;
    // The paper in pixels at zoom 1, measured against the viewport less a gap on each side. At 96
    // dpi, A4 is 793.7 pixels wide; an 860 pixel wide viewport gives (860 - 32) / 793.7 ≈ 1.043.
    const QSizeF paper = m_document.PaperSize() * (logicalDpiX() / 25.4);
    const double byWidth = (viewport()->width() - 2 * Gap) / paper.width();
    const double byHeight = (viewport()->height() - 2 * Gap) / paper.height();
    applyZoom(fit == Fit::PageWidth ? byWidth : std::min(byWidth, byHeight));
}

void TReportPageView::ZoomIn()
{
    for (int step : ZoomSteps()) {
        // Picks the first step more than half a percent above the current zoom, so 100% goes to
        // 125% and 110% also goes to 125%. At 400% nothing happens.
        if (step > m_zoom * 100 + 0.5)
            return SetZoom(step / 100.0);
    }
}

void TReportPageView::ZoomOut()
{
    // The mirror of ZoomIn, walking the steps from the largest down.
    for (auto step = ZoomSteps().rbegin(); step != ZoomSteps().rend(); ++step) {
        if (*step < m_zoom * 100 - 0.5)
            return SetZoom(*step / 100.0);
    }
}

void TReportPageView::applyZoom(double zoom)
{
    // Keep the same place of the same page in sight.
    const double position = (verticalScrollBar()->value() + viewport()->height() / 2.0) / pageStride();
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    // The range must be updated before the value is set; otherwise the old range would clamp the
    // new value.
    updateScrollBars();
    verticalScrollBar()->setValue(int(position * pageStride() - viewport()->height() / 2.0));
    viewport()->update();
    emit zoomChanged();
}

void TReportPageView::updateScrollBars()
{
    const QSizeF page = pagePixels();
    // Only finished pages count. Each page carries a gap above it, plus one gap below the last.
    const double height = m_document.FinishedPageCount() * pageStride() + Gap;
    const double width = page.width() + 2 * Gap;
    verticalScrollBar()->setRange(0, std::max(0, int(height) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, std::max(0, int(width) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

int TReportPageView::CurrentPage() const
{
    const double middle = verticalScrollBar()->value() + viewport()->height() / 2.0;
    // The page under the viewport's middle, kept between 0 and the last finished page. With no
    // pages it is 0.
    return std::clamp(int(middle / pageStride()), 0, std::max(0, m_document.FinishedPageCount() - 1));
}

void TReportPageView::ShowPage(int page)
{
    // The scroll bar clamps values outside its range, so asking for a page before 0 or past the
    // end stops at the first or last page.
    verticalScrollBar()->setValue(int(page * pageStride()));
    // Called directly because an unchanged scroll value does not reach scrollContentsBy.
    notifyPage();
}

void TReportPageView::PagesAdded(int first)
{
    updateScrollBars();
    // Repaints only when the top of the first new page lies above the viewport's bottom edge, that
    // is, when it can be seen.
    if (Gap + first * pageStride() < verticalScrollBar()->value() + viewport()->height())
        viewport()->update();
}

void TReportPageView::Redraw()
{
    updateScrollBars();
    viewport()->update();
}

void TReportPageView::ShowMatch(int page, int run)
{
    m_matchPage = page;
    m_matchRun = run;
    const TReportPage::Run &found = m_document.Page(page).Runs()[size_t(run)];
    const double scale = pixelsPerMillimetre();
    // Centres the run's top edge vertically. Horizontally, the view scrolls only when the run's
    // left edge lies outside the visible width.
    const double top = Gap + page * pageStride() + found.y * scale;
    verticalScrollBar()->setValue(int(top - viewport()->height() / 2.0));
    const double left = Gap + found.x * scale;
    if (left < horizontalScrollBar()->value() || left > horizontalScrollBar()->value() + viewport()->width())
        horizontalScrollBar()->setValue(int(left - Gap));
    viewport()->update();
    notifyPage();
}

void TReportPageView::notifyPage()
{
    const int page = CurrentPage();
    // Emits only on a real change of page.
    if (page != m_lastPage) {
        m_lastPage = page;
        emit currentPageChanged(page);
    }
}

void TReportPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    const int pages = m_document.FinishedPageCount();
    if (pages == 0)
        return;
    const QSizeF page = pagePixels();
    const double contentWidth = page.width() + 2 * Gap;
    // A page narrower than the viewport is centred and ignores horizontal scrolling; a wider one
    // follows the scroll bar.
    const double left = contentWidth < viewport()->width() ? (viewport()->width() - page.width()) / 2
                                                           : Gap - horizontalScrollBar()->value();
    const double offset = verticalScrollBar()->value();
    // The page whose stride holds the viewport's top edge. With a stride of 1139 and an offset of
    // 2300, (2300 - 16) / 1139 ≈ 2.0, so painting starts at page 2.
    const int first = std::max(0, int((offset - Gap) / pageStride()));
    for (int index = first; index < pages; ++index) {
        const QRectF rect(left, Gap + index * pageStride() - offset, page.width(), page.height());
        // Later pages lie wholly below the viewport.
        if (rect.top() > viewport()->height())
            break;
        // A translucent copy offset by 3 pixels gives the page a shadow.
        painter.fillRect(rect.translated(3, 3), QColor(0, 0, 0, 60));
        painter.fillRect(rect, Qt::white);
        m_renderer.Draw(painter, index, rect);
        // The match stays highlighted in translucent yellow until another match replaces it.
        if (index == m_matchPage) {
            const TReportPage::Run &run = m_document.Page(index).Runs()[size_t(m_matchRun)];
            const double scale = pixelsPerMillimetre();
            painter.fillRect(QRectF(rect.x() + run.x * scale, rect.y() + run.y * scale,
                                    run.width * scale, run.height * scale),
                             QColor(255, 200, 0, 90));
        }
    }
}

void TReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A fit mode recomputes the zoom for the new size; a fixed zoom only needs new scroll ranges.
    if (m_fit != Fit::None)
        SetFitMode(m_fit);
    else
        updateScrollBars();
}

// The shifts are ignored: paintEvent works everything out from the scroll values, so the whole
// viewport is repainted.
void TReportPageView::scrollContentsBy(int, int)
{
    viewport()->update();
    notifyPage();
}

void TReportPageView::wheelEvent(QWheelEvent *event)
{
    // Without Ctrl the wheel scrolls as usual. With Ctrl, each event moves one zoom step, whatever
    // its size.
    if (!(event->modifiers() & Qt::ControlModifier))
        return QAbstractScrollArea::wheelEvent(event);
    if (event->angleDelta().y() > 0)
        ZoomIn();
    else if (event->angleDelta().y() < 0)
        ZoomOut();
    event->accept();
}

TReportPreview::TReportPreview(const TReportDocument &document, Prompter &prompter,
                               const Clock &clock, QWidget *parent)
    : QDialog(parent), m_document(document), m_prompter(prompter), m_clock(clock)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(document.title.isEmpty() ? QStringLiteral("Preview")
                                            : QStringLiteral("Preview - ") + document.title);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    m_view = new TReportPageView(document, this);
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("PreviewToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    makeAction(toolBar, QStringLiteral("PrintAction"), QStringLiteral("&Print"), QKeySequence::Print,
              [this] { PrintActionExecute(); });
    makeAction(toolBar, QStringLiteral("ExportPdfAction"), QStringLiteral("Export to P&DF..."), {},
              [this] { ExportPdfActionExecute(); });
    toolBar->addSeparator();

    makeAction(toolBar, QStringLiteral("ZoomOutAction"), QStringLiteral("Zoom &Out"), QKeySequence::ZoomOut,
              [this] { m_view->ZoomOut(); });
    m_zoomBox = new QComboBox(toolBar);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    // The item data -1 and -2 stand for the fit modes and the rest hold percentages; showZoom and
    // zoomChosen both depend on this.
    m_zoomBox->addItem(QStringLiteral("Page width"), -1);
    m_zoomBox->addItem(QStringLiteral("Whole page"), -2);
    for (int step : TReportPageView::ZoomSteps())
        m_zoomBox->addItem(QStringLiteral("%1%").arg(step), step);
    toolBar->addWidget(m_zoomBox);
    makeAction(toolBar, QStringLiteral("ZoomInAction"), QStringLiteral("Zoom &In"), QKeySequence::ZoomIn,
              [this] { m_view->ZoomIn(); });
    toolBar->addSeparator();

    makeAction(toolBar, QStringLiteral("FirstPageAction"), QStringLiteral("|<"), Qt::CTRL | Qt::Key_Home,
              [this] { m_view->ShowPage(0); });
    makeAction(toolBar, QStringLiteral("PriorPageAction"), QStringLiteral("<"), {},
              [this] { m_view->ShowPage(m_view->CurrentPage() - 1); });
    m_pageLabel = new QLabel(toolBar);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    m_pageLabel->setContentsMargins(6, 0, 6, 0);
    toolBar->addWidget(m_pageLabel);
    makeAction(toolBar, QStringLiteral("NextPageAction"), QStringLiteral(">"), {},
              [this] { m_view->ShowPage(m_view->CurrentPage() + 1); });
    makeAction(toolBar, QStringLiteral("LastPageAction"), QStringLiteral(">|"), Qt::CTRL | Qt::Key_End,
              [this] { m_view->ShowPage(m_document.FinishedPageCount() - 1); });
    toolBar->addSeparator();

    m_findEdit = new QLineEdit(toolBar);
    m_findEdit->setObjectName(QStringLiteral("FindEdit"));
    m_findEdit->setPlaceholderText(QStringLiteral("Find text"));
    m_findEdit->setClearButtonEnabled(true);
    m_findEdit->setMaximumWidth(200);
    toolBar->addWidget(m_findEdit);
    QAction *find = makeAction(toolBar, QStringLiteral("FindAction"), QStringLiteral("&Find"),
                              QKeySequence::FindNext, [this] { FindActionExecute(); });
    // Return in the find box triggers the same action as the find-next shortcut.
    connect(m_findEdit, &QLineEdit::returnPressed, find, &QAction::trigger);
    auto *findShortcut = new QAction(this);
    // The standard find shortcut only moves the focus to the find box.
    findShortcut->setShortcut(QKeySequence::Find);
    connect(findShortcut, &QAction::triggered, m_findEdit, [this] { m_findEdit->setFocus(); });
    QDialog::addAction(findShortcut);
    toolBar->addSeparator();

    makeAction(toolBar, QStringLiteral("CloseAction"), QStringLiteral("&Close"), {}, [this] { reject(); });

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_statusLabel = new QLabel(m_statusBar);
    m_statusLabel->setObjectName(QStringLiteral("StatusLabel"));
    m_statusBar->addWidget(m_statusLabel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_statusBar);

    connect(m_view, &TReportPageView::currentPageChanged, this, &TReportPreview::showPage);
    connect(m_view, &TReportPageView::zoomChanged, this, &TReportPreview::showZoom);
    connect(m_zoomBox, &QComboBox::activated, this, &TReportPreview::zoomChosen);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 0.9);
    // Setting the zoom emits zoomChanged, which selects 100% in the box.
    m_view->SetZoom(1);
    showPage(0);
}

TReportPreview::TReportPreview(TReport &report, Prompter &prompter, const Clock &clock, QWidget *parent)
    : TReportPreview(report.Document(), prompter, clock, parent)
{
    // Only an unfinished report is kept and laid out in slices.
    if (report.ReportComplete())
        return;
    m_report = &report;
    layOutInSlices();
}

void TReportPreview::layOutInSlices()
{
    m_layoutBar = new QProgressBar(m_statusBar);
    m_layoutBar->setObjectName(QStringLiteral("LayoutProgress"));
    m_layoutBar->setFormat(QStringLiteral("Laying out the pages: %p%"));
    const int textWidth = m_layoutBar->fontMetrics().horizontalAdvance(QStringLiteral("Laying out the pages: 100%"));
    // The bar is wide enough for its longest text plus some room.
    m_layoutBar->setFixedWidth(textWidth + 60);
    m_statusBar->addPermanentWidget(m_layoutBar);
    m_layoutTimer = new QTimer(this);
    // A zero interval runs a slice whenever the event loop is idle, so the dialog stays responsive
    // between slices.
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, [this] { LayOutSlice(); });
    m_layoutTimer->start();
    showLayoutProgress();
}

bool TReportPreview::LayOutSlice()
{
    // Returns false once there is no report left to lay out, and true while more remains.
    if (!m_report)
        return false;
    // Stops a slice from starting inside another, as could happen if an event loop runs during
    // one.
    if (m_laying)
        return true;
    m_laying = true;
    // Lays out m_sliceRows more rows. guarded answers false when the call failed.
    const bool laid = guarded(m_prompter, [this] { m_report->ContinueReport(m_sliceRows); });
    m_laying = false;
    if (!laid)
        layoutFailed();
    showLayoutProgress();
    return m_report != nullptr;
}

bool TReportPreview::finishLayout()
{
    if (!m_report)
        return m_document.complete;
    // The timer stops so that no slice runs while the rest is laid out in one call.
    m_layoutTimer->stop();
    m_laying = true;
    bool finished = false;
    const bool laid = guarded(m_prompter, [&] {
        TaskProgress progress(m_prompter, m_clock, QStringLiteral("Preparing the report..."));
        // Called with -1 and a progress callback. It answers whether the report reached its end.
        finished = m_report->ContinueReport(-1, progress.callback());
    });
    m_laying = false;
    if (!laid)
        layoutFailed();
    else if (!finished)
        m_layoutTimer->start();
    showLayoutProgress();
    // With no report left, the answer is whether the document is complete, which is false after a
    // failure.
    return laid && finished;
}

// The handler or the data failed (the error box told why): the pages so far
// stay in sight, but an unfinished report is neither printed nor saved.
void TReportPreview::layoutFailed()
{
    m_report = nullptr;
    // The actions are found by the object names makeAction gave them in the constructor.
    findChild<QAction *>(QStringLiteral("PrintAction"))->setEnabled(false);
    findChild<QAction *>(QStringLiteral("ExportPdfAction"))->setEnabled(false);
    showStatus(QStringLiteral("The report could not be laid out to its end; only the pages so far are shown."));
}

void TReportPreview::showLayoutProgress()
{
    // A finished report is let go here, which also ends slicing.
    if (m_report && m_report->ReportComplete())
        m_report = nullptr;
    if (!m_report) {
        if (m_layoutTimer)
            m_layoutTimer->stop();
        if (m_layoutBar)
            m_layoutBar->hide();
    } else {
        // The progress bar takes int, so both counts are capped at INT_MAX.
        m_layoutBar->setRange(0, int(std::min<qint64>(m_report->RowCount(), INT_MAX)));
        m_layoutBar->setValue(int(std::min<qint64>(m_report->RowsLaidOut(), INT_MAX)));
    }
    // Once layout ends, the whole view is redrawn, for example so page-count markers show their
    // final value. Before that, the view repaints only when pages were added.
    if (!m_report)
        m_view->Redraw();
    else if (m_document.FinishedPageCount() != m_pagesShown)
        m_view->PagesAdded(m_pagesShown);
    m_pagesShown = m_document.FinishedPageCount();
    showPage(m_view->CurrentPage());
}

QAction *TReportPreview::makeAction(QToolBar *toolBar, const QString &name, const QString &text,
                                   const QKeySequence &shortcut, const std::function<void()> &slot)
{
    // The action is owned by the dialog and named so that it can be found again by its object
    // name.
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, slot);
    toolBar->addAction(action);
    return action;
}

void TReportPreview::showZoom()
{
    int index = -1;
    switch (m_view->FitMode()) {
    case TReportPageView::Fit::PageWidth: index = 0; break;
    case TReportPageView::Fit::WholePage: index = 1; break;
    // A zoom that is not one of the steps finds no item, and index -1 leaves the box with no
    // selection.
    case TReportPageView::Fit::None: index = m_zoomBox->findData(qRound(m_view->Zoom() * 100)); break;
    }
    m_zoomBox->setCurrentIndex(index);
}

void TReportPreview::zoomChosen(int index)
{
    const int choice = m_zoomBox->itemData(index).toInt();
    if (choice == -1)
        m_view->SetFitMode(TReportPageView::Fit::PageWidth);
    else if (choice == -2)
        m_view->SetFitMode(TReportPageView::Fit::WholePage);
    else
        m_view->SetZoom(choice / 100.0);
}

void TReportPreview::showPage(int page)
{
    // The ellipsis marks a page count that can still grow.
    m_pageLabel->setText(QStringLiteral("Page %1 of %2%3")
                             .arg(page + 1)
                             .arg(m_document.FinishedPageCount())
                             .arg(m_document.complete ? QString() : QStringLiteral("…")));
}

void TReportPreview::showStatus(const QString &text)
{
    m_statusLabel->setText(text);
}

void TReportPreview::PrintActionExecute()
{
    showStatus({});
    // A false answer with the report still kept means the user stopped the layout. After a
    // failure, layoutFailed has already set the status.
    if (!finishLayout()) {
        if (m_report)
            showStatus(QStringLiteral("Printing was cancelled; nothing was printed."));
        return;
    }
    bool printed = false;
    // When guarded answers false, the error has already been shown and the status stays empty.
    if (guarded(m_prompter, [&] {
            TaskProgress progress(m_prompter, m_clock, QStringLiteral("Printing the report..."));
            printed = ReportOutput::Print(m_document, m_printerPaper, progress.callback());
        }))
        showStatus(printed ? QStringLiteral("Sent to the printer.")
                           : QStringLiteral("Printing was cancelled; nothing was printed."));
}

void TReportPreview::ExportPdfActionExecute()
{
    showStatus({});
    // The suggested file goes in the user's documents folder and is named after the report's
    // title.
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath((m_document.title.isEmpty() ? QStringLiteral("report")
                                                                        : m_document.title)
                                            + QStringLiteral(".pdf"));
    QString fileName = m_prompter.saveFileName(QStringLiteral("Export to PDF"), suggested,
                                               QStringLiteral("PDF files (*.pdf)"));
    // An empty name means the dialog was cancelled. The file name is asked for before the layout
    // is finished, so a cancel costs no layout.
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");
    if (!finishLayout()) {
        if (m_report)
            showStatus(QStringLiteral("Saving was cancelled; no file was written."));
        return;
    }
    bool saved = false;
    if (guarded(m_prompter, [&] {
            TaskProgress progress(m_prompter, m_clock, QStringLiteral("Saving the report as PDF..."));
            saved = ReportOutput::ExportPdf(m_document, fileName, progress.callback());
        }))
        showStatus(saved ? QStringLiteral("Saved as %1.").arg(QDir::toNativeSeparators(fileName))
                         : QStringLiteral("Saving was cancelled; no file was written."));
}

void TReportPreview::FindActionExecute()
{
    const QString text = m_findEdit->text();
    if (text.isEmpty())
        return;
    // A search continues after the last match. Without one, it starts on the current page with run
    // -1, before the page's first run.
    int page = m_view->MatchPage() >= 0 ? m_view->MatchPage() : m_view->CurrentPage();
    int run = m_view->MatchPage() >= 0 ? m_view->MatchRun() : -1;
    // On success, page and run are passed to ShowMatch, which highlights and scrolls to that run.
    if (m_document.Find(text, page, run)) {
        m_view->ShowMatch(page, run);
        showStatus({});
    } else if (m_document.complete) {
        showStatus(QStringLiteral("The text \"%1\" was not found.").arg(text));
    } else {
        showStatus(QStringLiteral("The text \"%1\" was not found in the pages laid out so far.").arg(text));
    }
}
