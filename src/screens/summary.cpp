#include "screens/summary.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "data/data.h"
#include "data/summaryqueries.h"
#include "framework/dateedit.h"
#include "screens/listtimesheets.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QImageWriter>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double MSecsPerHour = 3600.0 * 1000.0;

// Hours with two decimals, as the bars carry them.
double hours(qint64 msecs)
{
    return std::round(double(msecs) / MSecsPerHour * 100.0) / 100.0;
}

// A name short enough for an axis beside a bar.
// The least height of a breakdown's chart, in pixels.
constexpr int ShareChartHeight = 210;

QString axisName(const QString &name)
{
    constexpr int Longest = 24;
    return name.size() <= Longest ? name : name.left(Longest - 1) + QChar(0x2026);
}

QString figure(const QString &caption, const QString &value)
{
    return QStringLiteral("%1 <b>%2</b>").arg(caption.toHtmlEscaped(), value.toHtmlEscaped());
}

} // namespace

TSummaryFrame::TSummaryFrame(Prompter &prompter, Clock &clock, QWidget *parent)
    : QWidget(parent), m_prompter(prompter), m_clock(clock)
{
    setObjectName(QStringLiteral("SummaryFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    // The chooser row: the period, its days, and what to do with the charts.
    m_chooser = new QGridLayout;
    auto *periodCaption = new QLabel(QStringLiteral("&Period:"), this);
    PeriodCombo = new QComboBox(this);
    PeriodCombo->setObjectName(QStringLiteral("PeriodCombo"));
    PeriodCombo->addItems(SummaryPeriod::Captions());
    PeriodCombo->setCurrentIndex(SummaryPeriod::ThisWeek);
    PeriodCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    periodCaption->setBuddy(PeriodCombo);
    auto *fromCaption = new QLabel(QStringLiteral("&From:"), this);
    FromDate = new TDateEdit(this);
    FromDate->setObjectName(QStringLiteral("FromDate"));
    fromCaption->setBuddy(FromDate);
    auto *toCaption = new QLabel(QStringLiteral("&To:"), this);
    ToDate = new TDateEdit(this);
    ToDate->setObjectName(QStringLiteral("ToDate"));
    toCaption->setBuddy(ToDate);
    // A whole date shows in each box.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("30/12/2026")) + 36;
    FromDate->setMinimumWidth(dateWidth);
    ToDate->setMinimumWidth(dateWidth);
    SaveChartButton = new QPushButton(QStringLiteral("&Save Chart..."), this);
    SaveChartButton->setObjectName(QStringLiteral("SaveChartButton"));
    PrintButton = new QPushButton(QStringLiteral("P&rint"), this);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    int column = 0;
    for (QWidget *widget : std::initializer_list<QWidget *>{periodCaption, PeriodCombo, fromCaption, FromDate,
                                                            toCaption, ToDate})
        m_chooser->addWidget(widget, 0, column++);
    // The buttons' width does not count in the page's least width: when
    // the row is too narrow they go below the dates (see arrangeChooser).
    m_chooserButtons = new QWidget(this);
    m_chooserButtons->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *buttons = new QHBoxLayout(m_chooserButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(SaveChartButton);
    buttons->addWidget(PrintButton);
    m_chooser->addWidget(m_chooserButtons, 0, column);
    m_chooser->setColumnStretch(column, 1);
    layout->addLayout(m_chooser);

    // What Save Chart and Print draw: the period, its figures and the charts.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("SummaryContent"));
    auto *content = new QGridLayout(m_content);
    content->setContentsMargins(2, 2, 2, 2);
    TitleLabel = new QLabel(m_content);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    QFont titleFont = TitleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    TitleLabel->setFont(titleFont);
    content->addWidget(TitleLabel, 0, 0, 1, 2);

    // Three figures a row, so that they fit a narrow window.
    auto *figures = new QGridLayout;
    figures->setHorizontalSpacing(16);
    int placed = 0;
    const auto makeFigure = [this, figures, &placed](const char *name) {
        auto *label = new QLabel(m_content);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::RichText);
        figures->addWidget(label, placed / 3, placed % 3);
        ++placed;
        return label;
    };
    WorkedLabel = makeFigure("WorkedLabel");
    BillableLabel = makeFigure("BillableLabel");
    AmountLabel = makeFigure("AmountLabel");
    RecordsLabel = makeFigure("RecordsLabel");
    UninvoicedLabel = makeFigure("UninvoicedLabel");
    RunningLabel = makeFigure("RunningLabel");
    figures->setColumnStretch(3, 1);
    content->addLayout(figures, 1, 0, 1, 2);

    const auto makeChart = [this](const char *name, const QString &accessibleName, int height) {
        auto *view = new QChartView(m_content);
        view->setObjectName(QLatin1String(name));
        view->setAccessibleName(accessibleName);
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumHeight(height);
        view->setMinimumWidth(200);
        view->setFocusPolicy(Qt::NoFocus);
        return view;
    };
    HoursChart = makeChart("HoursChart", QStringLiteral("Hours by day and client"), 230);
    ClientChart = makeChart("ClientChart", QStringLiteral("Hours by client"), ShareChartHeight);
    ProjectChart = makeChart("ProjectChart", QStringLiteral("Hours by project"), ShareChartHeight);
    CategoryChart = makeChart("CategoryChart", QStringLiteral("Hours by category"), ShareChartHeight);
    // Two breakdowns side by side, the projects (the longest names) below
    // across the page: every name stays readable in a window of 1024 pixels.
    content->addWidget(HoursChart, 2, 0, 1, 2);
    content->addWidget(ClientChart, 3, 0);
    content->addWidget(CategoryChart, 3, 1);
    content->addWidget(ProjectChart, 4, 0, 1, 2);
    content->setRowStretch(2, 3);
    content->setRowStretch(3, 2);
    content->setRowStretch(4, 2);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("SummaryScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_content);
    layout->addWidget(m_scroll, 1);

    setTabOrder(PeriodCombo, FromDate);
    setTabOrder(FromDate, ToDate);
    setTabOrder(ToDate, SaveChartButton);
    setTabOrder(SaveChartButton, PrintButton);

    connect(PeriodCombo, &QComboBox::currentIndexChanged, this,
            [this] { guarded(m_prompter, [this] { periodChosen(); }); });
    for (TDateEdit *box : {FromDate, ToDate})
        connect(box, &TDateEdit::edited, this, [this] { guarded(m_prompter, [this] { datesEdited(); }); });
    connect(SaveChartButton, &QPushButton::clicked, this,
            [this] { guarded(m_prompter, [this] { SaveChartExecute(); }); });
    connect(PrintButton, &QPushButton::clicked, this,
            [this] { guarded(m_prompter, [this] { PrintExecute(); }); });
    if (dmData)
        connect(dmData, &TdmData::DataChanged, this, [this] { guarded(m_prompter, [this] { Refresh(); }); });

    periodChosen();
}

void TSummaryFrame::periodChosen()
{
    const auto kind = SummaryPeriod::Kind(PeriodCombo->currentIndex());
    if (kind != SummaryPeriod::Custom) {
        m_range = SummaryPeriod::RangeOf(kind, m_clock.now().date(), QLocale().firstDayOfWeek());
        FromDate->SetDate(m_range.from);
        ToDate->SetDate(m_range.to);
    } else {
        m_range = SummaryPeriod::RangeOf(kind, {}, Qt::Monday, FromDate->Date(), ToDate->Date());
    }
    Refresh();
}

void TSummaryFrame::datesEdited()
{
    // Days typed or picked make the period one of chosen days.
    if (PeriodCombo->currentIndex() != SummaryPeriod::Custom) {
        const QSignalBlocker quiet(PeriodCombo);
        PeriodCombo->setCurrentIndex(SummaryPeriod::Custom);
    }
    periodChosen();
}

void TSummaryFrame::DayChanged()
{
    if (PeriodCombo->currentIndex() != SummaryPeriod::Custom)
        periodChosen();
    else
        Refresh();
}

void TSummaryFrame::Refresh()
{
    // While the backup tool has the database the page waits for its end,
    // which tells the page to read again.
    if (!isVisible() || (dmData && dmData->BackupRunning())) {
        m_stale = true;
        return;
    }
    m_stale = false;
    m_groups = m_range.isValid() && dmData ? SummaryQueries::Groups(*dmData, m_range.from, m_range.to)
                                           : QList<TSummaryGroup>();
    build();
}

void TSummaryFrame::RunningChanged()
{
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    build();
}

void TSummaryFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        guarded(m_prompter, [this] { Refresh(); });
}

void TSummaryFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeChooser();
}

void TSummaryFrame::arrangeChooser()
{
    // Save Chart and Print go below the dates when the row is too narrow
    // for them all (a small window, a large font or scaling): squeezed,
    // the boxes would lie over each other.
    const int spacing = std::max(0, m_chooser->horizontalSpacing());
    int needed = m_chooserButtons->layout()->minimumSize().width();
    for (int i = 0; i < m_chooser->count(); ++i)
        if (QWidget *widget = m_chooser->itemAt(i)->widget(); widget && widget != m_chooserButtons)
            needed += widget->sizeHint().width() + spacing;
    const QMargins margins = layout()->contentsMargins();
    const bool wrap = width() < needed + margins.left() + margins.right();
    if (wrap == m_chooserWrapped)
        return;
    m_chooserWrapped = wrap;
    const int columns = m_chooser->columnCount();
    m_chooser->removeWidget(m_chooserButtons);
    if (wrap)
        m_chooser->addWidget(m_chooserButtons, 1, 0, 1, -1);
    else
        m_chooser->addWidget(m_chooserButtons, 0, columns - 1);
}

void TSummaryFrame::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The desktop went from light to dark or back: the charts follow.
    if (event->type() == QEvent::PaletteChange && !m_stale)
        build();
}

void TSummaryFrame::build()
{
    const QList<TWorkInProgress> running = WorkInProgress ? WorkInProgress() : QList<TWorkInProgress>();
    m_summary = SummaryData::Build(m_groups, running, m_range, QLocale().firstDayOfWeek());

    const QLocale locale;
    const QString caption = PeriodCombo->currentText();
    if (!m_range.isValid())
        TitleLabel->setText(QStringLiteral("%1: choose the first and the last day").arg(caption));
    else if (m_range.from == m_range.to)
        TitleLabel->setText(QStringLiteral("%1: %2").arg(caption, locale.toString(m_range.from, QLocale::LongFormat)));
    else
        TitleLabel->setText(QStringLiteral("%1: %2 to %3")
                                .arg(caption, locale.toString(m_range.from, QLocale::ShortFormat),
                                     locale.toString(m_range.to, QLocale::ShortFormat)));
    WorkedLabel->setText(figure(QStringLiteral("Hours worked:"), SummaryPeriod::HoursMinutes(m_summary.workedMsecs)));
    BillableLabel->setText(figure(QStringLiteral("Billable hours:"),
                                  SummaryPeriod::HoursMinutes(m_summary.billableMsecs)));
    AmountLabel->setText(figure(QStringLiteral("Billable amount:"), locale.toString(m_summary.billableAmount, 'f', 2)));
    RecordsLabel->setText(figure(QStringLiteral("Records:"), locale.toString(m_summary.records)));
    UninvoicedLabel->setText(figure(QStringLiteral("Not yet invoiced:"),
                                    locale.toString(m_summary.uninvoicedAmount, 'f', 2)));
    RunningLabel->setVisible(m_summary.runningMsecs > 0);
    RunningLabel->setText(figure(QStringLiteral("Running now:"), SummaryPeriod::HoursMinutes(m_summary.runningMsecs)));

    buildHoursChart();
    buildShareChart(ClientChart, QStringLiteral("By client"), m_summary.byClient, ByClient);
    buildShareChart(ProjectChart, QStringLiteral("By project"), m_summary.byProject, ByProject);
    buildShareChart(CategoryChart, QStringLiteral("By category"), m_summary.byCategory, ByCategory);
}

void TSummaryFrame::styleChart(QChart *chart) const
{
    // The charts follow the desktop's palette, light or dark.
    const QPalette palette = this->palette();
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setBackgroundBrush(palette.brush(QPalette::Base));
    chart->setTitleBrush(palette.brush(QPalette::Text));
    chart->legend()->setLabelColor(palette.color(QPalette::Text));
    chart->setMargins(QMargins(4, 4, 4, 4));
    QFont title = font();
    title.setBold(true);
    chart->setTitleFont(title);
    chart->legend()->setFont(font());
}

namespace {

// Shows a new chart in the view; the one it replaces goes.
void replaceChart(QChartView *view, QChart *chart)
{
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
}

void styleAxis(QAbstractAxis *axis, const QPalette &palette, const QFont &font)
{
    axis->setLabelsBrush(palette.brush(QPalette::Text));
    axis->setTitleBrush(palette.brush(QPalette::Text));
    axis->setLabelsFont(font);
}

// An axis of hours from none to a little past the highest value, its ticks
// on round numbers; a short period's ticks fall between whole hours, and are
// written with their tenths rather than as the same hour twice.
QValueAxis *hoursAxis(double highest)
{
    auto *axis = new QValueAxis;
    axis->setRange(0, std::max(1.0, highest));
    axis->applyNiceNumbers();
    const double step = (axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1);
    axis->setLabelFormat(step < 1 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    return axis;
}

} // namespace

void TSummaryFrame::buildHoursChart()
{
    auto *chart = new QChart;
    styleChart(chart);
    const QString unit = m_summary.step == SummaryPeriod::Days    ? QStringLiteral("day")
                         : m_summary.step == SummaryPeriod::Weeks ? QStringLiteral("week")
                                                                  : QStringLiteral("month");
    chart->setTitle(QStringLiteral("Hours per %1").arg(unit));
    auto *series = new QStackedBarSeries;
    for (int i = 0; i < m_summary.layers.size(); ++i) {
        const TSummary::Layer &layer = m_summary.layers[i];
        const QString name = layer.kind == TSummary::Layer::Client && layer.name.isEmpty()
                                 ? SummaryData::NoneCaption
                                 : layer.name;
        auto *set = new QBarSet(axisName(name));
        for (qint64 msecs : layer.msecs)
            *set << hours(msecs);
        connect(set, &QBarSet::clicked, this, [this, i](int bar) {
            guarded(m_prompter, [this, i, bar] { barClicked(i, bar); });
        });
        series->append(set);
    }
    chart->addSeries(series);
    // Theme colours are given as series are added; the runs in progress
    // then get stripes of their own.
    for (int i = 0; i < m_summary.layers.size(); ++i)
        if (m_summary.layers[i].kind == TSummary::Layer::Running) {
            QBarSet *set = series->barSets().at(i);
            set->setBrush(QBrush(set->color(), Qt::BDiagPattern));
        }

    // Many bars get short captions: the day of the month, or the month
    // alone when every bar is of one year (the heading names it).
    const QLocale locale;
    const bool compact = m_summary.bars.size() > 10;
    const bool oneYear = !m_summary.bars.isEmpty()
                         && m_summary.bars.first().year() == m_summary.bars.last().year();
    QStringList captions;
    for (const QDate &bar : m_summary.bars) {
        if (compact && m_summary.step == SummaryPeriod::Days)
            captions << locale.toString(bar, QStringLiteral("d"));
        else if (compact && oneYear && m_summary.step == SummaryPeriod::Months)
            captions << locale.toString(bar, QStringLiteral("MMM"));
        else
            captions << SummaryPeriod::BarCaption(bar, m_summary.step);
    }
    auto *axisX = new QBarCategoryAxis;
    axisX->append(captions);
    double highest = 0;
    for (int bar = 0; bar < m_summary.bars.size(); ++bar) {
        double total = 0;
        for (const TSummary::Layer &layer : m_summary.layers)
            total += hours(layer.msecs.value(bar));
        highest = std::max(highest, total);
    }
    auto *axisY = hoursAxis(highest);
    axisY->setTitleText(QStringLiteral("Hours"));
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(axisX), static_cast<QAbstractAxis *>(axisY)})
        styleAxis(axis, palette(), font());
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    // Below the bars: the clients' names take no width from them.
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setVisible(!m_summary.layers.isEmpty());
    replaceChart(HoursChart, chart);
}

void TSummaryFrame::buildShareChart(QChartView *view, const QString &title,
                                    const QList<TSummary::Share> &shares, Breakdown breakdown)
{
    auto *chart = new QChart;
    styleChart(chart);
    chart->setTitle(title);
    auto *series = new QHorizontalBarSeries;
    auto *set = new QBarSet(QStringLiteral("Hours"));
    QStringList names;
    double highest = 0;
    // The largest at the top: a horizontal chart draws its first bar lowest.
    for (int i = int(shares.size()) - 1; i >= 0; --i) {
        const TSummary::Share &share = shares[i];
        const double value = hours(share.msecs);
        *set << value;
        highest = std::max(highest, value);
        QString name = axisName(share.name);
        if (share.running)
            name += QStringLiteral(" *");
        // Two projects of one name under two clients keep apart.
        while (names.contains(name))
            name += QLatin1Char(' ');
        names << name;
    }
    connect(set, &QBarSet::clicked, this, [this, shares, breakdown](int index) {
        const int at = int(shares.size()) - 1 - index;
        if (at >= 0 && at < shares.size())
            guarded(m_prompter, [this, breakdown, share = shares[at]] { shareClicked(breakdown, share); });
    });
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value h"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideBase);
    chart->addSeries(series);
    set->setLabelColor(palette().color(QPalette::Text));
    set->setLabelFont(font());
    auto *axisY = new QBarCategoryAxis;
    axisY->append(names);
    auto *axisX = hoursAxis(highest);
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(axisX), static_cast<QAbstractAxis *>(axisY)})
        styleAxis(axis, palette(), font());
    chart->addAxis(axisY, Qt::AlignLeft);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisY);
    series->attachAxis(axisX);
    chart->legend()->setVisible(false);
    // Each name needs about two lines of its own (the chart adds margins
    // to a label), or it is written as "...":
    // the view grows with the number of bars (the page scrolls).
    const int line = QFontMetrics(font()).height();
    view->setMinimumHeight(std::max(ShareChartHeight, int(shares.size()) * 2 * line + 6 * line));
    replaceChart(view, chart);
}

TTimesheetSearch TSummaryFrame::searchFor(const QDate &from, const QDate &to) const
{
    // The list finds nothing after today; the records of the period's
    // days to come are none anyway.
    const QDate today = m_clock.now().date();
    TTimesheetSearch search;
    search.from = std::max(from, m_range.from);
    search.to = std::min({to, m_range.to, std::max(today, search.from)});
    return search;
}

void TSummaryFrame::barClicked(int layerIndex, int bar)
{
    if (layerIndex < 0 || layerIndex >= m_summary.layers.size() || bar < 0 || bar >= m_summary.bars.size())
        return;
    const TSummary::Layer &layer = m_summary.layers[layerIndex];
    const QDate start = m_summary.bars[bar];
    const QDate end = bar + 1 < m_summary.bars.size() ? m_summary.bars[bar + 1].addDays(-1) : m_range.to;
    TTimesheetSearch search = searchFor(start, end);
    // "Other" and the runs in progress stand for no one client: the day's
    // records of every client.
    if (layer.kind == TSummary::Layer::Client && !layer.name.isEmpty())
        search.clientName = layer.name;
    emit OpenTimesheets(search);
}

void TSummaryFrame::shareClicked(Breakdown breakdown, const TSummary::Share &share)
{
    // "Other" and records without a client, project or category have no
    // criterion the list could search for.
    if (share.other || share.key.isEmpty())
        return;
    TTimesheetSearch search = searchFor(m_range.from, m_range.to);
    switch (breakdown) {
    case ByClient:
        search.clientName = share.name;
        break;
    case ByProject:
        search.clientName = share.clientName;
        search.projectName = share.name;
        break;
    case ByCategory:
        search.categoryKey = share.key;
        search.categoryName = share.name;
        break;
    }
    emit OpenTimesheets(search);
}

void TSummaryFrame::RenderTo(QPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw AppError(QStringLiteral("The summary could not be drawn."));
    const QSize size = m_content->size();
    const double scale = std::min(double(device.width()) / size.width(), double(device.height()) / size.height());
    painter.scale(scale, scale);
    m_content->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
}

void TSummaryFrame::SaveChartExecute()
{
    const QString path = m_prompter.saveFileName(
        QStringLiteral("Save Chart"), QStringLiteral("summary.png"),
        QStringLiteral("PNG image (*.png);;SVG image (*.svg);;PDF document (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name without a known ending is a PNG image.
    const QString suffix = QFileInfo(path).suffix().toLower();
    writeFile(suffix == u"svg" || suffix == u"pdf" || suffix == u"png" ? path : path + QStringLiteral(".png"));
}

void TSummaryFrame::writeFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString failure = QStringLiteral("The file %1 could not be written.").arg(path);
    // The file is replaced only once it is whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(failure + QLatin1Char('\n') + file.errorString());
    const QSize size = m_content->size();
    if (suffix == u"svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(TitleLabel->text());
        RenderTo(svg);
    } else if (suffix == u"pdf") {
        QPdfWriter pdf(&file);
        pdf.setTitle(TitleLabel->text());
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setResolution(150);
        RenderTo(pdf);
    } else {
        const QImage image = m_content->grab().toImage();
        QImageWriter writer(&file, "png");
        if (!writer.write(image))
            throw AppError(failure + QLatin1Char('\n') + writer.errorString());
    }
    if (!file.commit())
        throw AppError(failure + QLatin1Char('\n') + file.errorString());
}

void TSummaryFrame::PrintExecute()
{
    // As the reports do: the default printer, without a dialog.
    CheckDefaultPrinter(PrinterPaper);
    QPrinter printer(QPrinter::HighResolution);
    if (!printer.isValid())
        throw AppError(PrinterInitErrorText);
    printer.setDocName(TitleLabel->text());
    printer.setPageOrientation(QPageLayout::Landscape);
    RenderTo(printer);
}
