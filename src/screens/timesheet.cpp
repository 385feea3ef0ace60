/*
 * The timesheet record dialog. Its constructor lays the controls out in four group boxes at fixed
 * pixel positions and binds each one to a column of the detail row. From then on, every change of
 * the start, duration, pause, rate or billable flag recomputes the end moment, the billed time and
 * the amount at once. For a new row DetailDatasetAfterInsert fills the defaults; for an edit
 * BeforeEditShow loads names, end and amount and locks invoiced records. BeforeSave then moves the
 * shown amount, the billed time and, for new rows, the keys into the row. The category is held by
 * its key, so the shared category list can be refilled under the combo without losing the choice.
 */
#include "screens/timesheet.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "core/datetimevalue.h"
#include "core/durationformats.h"
#include "core/localeformats.h"
#include "framework/makeaction.h"
#include "data/clientclass.h"
#include "data/clientdataset.h"
#include "data/data.h"
#include "data/invoicing.h"
#include "data/projectclass.h"
#include "framework/dateedit.h"
#include "framework/datasource.h"
#include "framework/datetimelabel.h"
#include "framework/dbpositivefloatedit.h"
#include "framework/editbutton.h"
#include "framework/presetcombobox.h"
#include "framework/recordbuffer.h"
#include "framework/timeedit.h"
#include "framework/validators.h"
#include "core/durations.h"
#include "screens/category.h"
#include "screens/selectclientproject.h"
#include "screens/timesheetfields.h"
#include "settings/optionsclass.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace TimesheetArithmetic {

// The start time, duration and pause are summed in milliseconds since midnight, and whole days
// carry into the date. Example: 23:00 + 02:00 + 00:30 gives 91,800,000 ms; dividing by 86,400,000
// gives one day, and the remainder of 5,400,000 ms is 01:30 on the next day.
EndMoment End(const QDate &startDate, const QTime &startTime, const QTime &duration,
              const QTime &pause)
{
    const qint64 perDay = qint64(DateTimeValue::MSecsPerDay);
    const qint64 end = qint64(startTime.msecsSinceStartOfDay()) + duration.msecsSinceStartOfDay()
                       + pause.msecsSinceStartOfDay();
    // The remainder is always below one day, so it fits in an int and makes a valid time.
    return {startDate.addDays(end / perDay), QTime::fromMSecsSinceStartOfDay(int(end % perDay))};
}

// Milliseconds are dropped from the duration before billing. The rate goes to ComputeAmount as
// whole ten-thousandths, so 12.5 becomes 125000, and the result is divided back by 10000.
double Amount(double rate, const QTime &duration)
{
    const QTime whole(duration.hour(), duration.minute(), duration.second());
    return ComputeAmount(std::llround(rate * 10000), DateTimeValue::fromTime(whole)) / 10000;
}

QString MoneyText(double amount, int width)
{
    // Amounts carry four decimals; the cents are rounded from those.
    const qint64 tenThousandths = std::llround(amount * 10000);
    // Cents are rounded half up from the magnitude. Example: -12.3456 gives 123456
    // ten-thousandths; adding 50 and dividing by 100 gives 1235 cents, shown as "-12.35".
    const qint64 cents = (std::llabs(tenThousandths) + 50) / 100;
    const QLocale locale;
    // Whole units come first, then the cents padded to two digits, so 5 cents shows as "05". The
    // locale supplies the decimal point but no group separators.
    QString text = QString::number(cents / 100) + locale.decimalPoint()
                   + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // The sign is added only when some cents remain, so -0.004 shows as "0.00". rightJustified
    // pads to the width and never cuts the text.
    if (tenThousandths < 0 && cents > 0)
        text.prepend(locale.negativeSign());
    return text.rightJustified(width);
}

} // namespace TimesheetArithmetic

using namespace TimesheetArithmetic;
using namespace TimesheetFields;

namespace {

// The presets are written hours:minutes whatever the locale.
const QString PresetFormat = QStringLiteral("hh:mm");

// The background of the edits only the picker fills.
const QColor Cream(255, 251, 240);

// Rows inside a group box: 24 pixels apart from the top 21, labels at the
// left 8 and three pixels lower, controls in two columns.
constexpr int LabelLeft = 8;
// The left edges of the two control columns inside a group box.
constexpr int FirstColumn = 110;
constexpr int SecondColumn = 216;
// The width of every group box; it also places the button column right of the boxes.
constexpr int GroupWidth = 369;

int rowTop(int row)
{
    // Example: row 2 starts at 21 + 48 = 69 pixels.
    return 21 + 24 * row;
}

// Moves a control into a box, names it for lookup, and gives it a fixed spot that is 21 pixels
// high on the given row.
template <typename Control>
Control *place(QGroupBox *box, Control *control, const char *name, int left, int row, int width)
{
    control->setParent(box);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, rowTop(row), width, 21);
    return control;
}

void addLabel(QGroupBox *box, const QString &text, QWidget *buddy, int row)
{
    auto *label = new QLabel(text, box);
    // The extra three pixels line the label's text up with the text of the 21-pixel control beside
    // it.
    label->move(LabelLeft, rowTop(row) + 3);
    // The label is made the control's buddy, which ties it to that control.
    label->setBuddy(buddy);
}

void makeCream(QLineEdit *edit)
{
    // The palette is changed on a copy and set back, so only the Base role of this one edit
    // changes.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Cream);
    edit->setPalette(palette);
}

TTimeEdit *timePicker(const QString &format)
{
    return new TTimeEdit(format);
}
} // namespace

// Each preset must parse with PresetFormat in PresetCloseUp, and DetailDatasetAfterInsert looks up
// the default duration by this same text.
const QStringList TTimesheetDetailForm::Presets = {
    QStringLiteral("00:15"), QStringLiteral("00:30"), QStringLiteral("00:45"),
    QStringLiteral("01:00"), QStringLiteral("01:30"), QStringLiteral("02:00"),
    QStringLiteral("02:30"), QStringLiteral("03:00")};

TTimesheetDetailForm::TTimesheetDetailForm(Prompter &prompter, Clock &clock, QWidget *parent)
    : TBaseDetailForm(prompter, clock, parent)
{
    setObjectName(QStringLiteral("TimesheetDetailForm"));
    // The buttons sit at 8 + 369 + 8 = 385, and the client width adds a 75-pixel button and an
    // 8-pixel margin, giving 468.
    const int buttonLeft = 8 + GroupWidth + 8;
    SetClientSize(buttonLeft + 75 + 8, 464, buttonLeft);

    // Every box starts 8 pixels from the left and spans GroupWidth. The tops below (8, 116, 245,
    // 326) leave 7 pixels between boxes.
    auto group = [this](const char *name, const QString &title, int top, int height) {
        auto *box = new QGroupBox(title, Panel());
        box->setObjectName(QLatin1String(name));
        box->setGeometry(8, top, GroupWidth, height);
        return box;
    };

    GroupBox1 = group("GroupBox1", QStringLiteral("Client / Project Details"), 8, 101);
    ClientName = place(GroupBox1, new TEditButton(QStringLiteral("Choose client and project")),
                       "ClientName", FirstColumn, 0, 240);
    // The client name is filled only by the picker, so its edit gets the cream background.
    makeCream(ClientName->Edit());
    addLabel(GroupBox1, QStringLiteral("Client Name:"), ClientName, 0);
    // The project comes from the same picker, so it is read-only and cream as well.
    ParentProject = place(GroupBox1, new QLineEdit, "ParentProject", FirstColumn, 1, 222);
    ParentProject->setReadOnly(true);
    makeCream(ParentProject);
    addLabel(GroupBox1, QStringLiteral("Project Name:"), ParentProject, 1);
    JvDBLookupCombo1 = place(GroupBox1, new QComboBox, "JvDBLookupCombo1", FirstColumn, 2, 200);
    addLabel(GroupBox1, QStringLiteral("Category/Task:"), JvDBLookupCombo1, 2);

    GroupBox2 = group("GroupBox2", QStringLiteral("Time Details"), 116, 122);
    StartDate = place(GroupBox2, new TDateEdit, "StartDate", FirstColumn, 0, 100);
    StartDate->SetClock(&clock);
    addLabel(GroupBox2, QStringLiteral("Start Date/Time:"), StartDate, 0);
    StartTime = place(GroupBox2, timePicker(LocaleFormats::shortTimeFormat()), "StartTime",
                      SecondColumn, 0, 70);
    // The start time shares the "Start Date/Time:" label with the date, so it gets its own
    // accessible name.
    StartTime->setAccessibleName(QStringLiteral("Start time"));
    Duration = place(GroupBox2, timePicker(ShortDurationFormat), "Duration", FirstColumn, 1, 70);
    addLabel(GroupBox2, QStringLiteral("Duration:"), Duration, 1);
    SelectDuration = place(GroupBox2, new TPresetComboBox, "SelectDuration", SecondColumn, 1, 70);
    SelectDuration->setToolTip(QStringLiteral("Select a preset duration value."));
    SelectDuration->setAccessibleName(QStringLiteral("Preset duration"));
    PauseTime = place(GroupBox2, timePicker(ShortDurationFormat), "PauseTime", FirstColumn, 2, 70);
    addLabel(GroupBox2, QStringLiteral("Pause:"), PauseTime, 2);
    SelectPause = place(GroupBox2, new TPresetComboBox, "SelectPause", SecondColumn, 2, 70);
    SelectPause->setToolTip(QStringLiteral("Select a preset pause value."));
    SelectPause->setAccessibleName(QStringLiteral("Preset pause"));
    // Both preset lists start with no item chosen, so a pick always changes the index and closes
    // up with a real value.
    for (TPresetComboBox *list : {SelectDuration, SelectPause}) {
        list->addItems(Presets);
        list->setCurrentIndex(-1);
    }
    EndDate = place(GroupBox2, new TDateTimeLabel, "EndDate", FirstColumn, 3, 240);
    EndDate->DisplayType = TDateTimeLabel::dtDateTime;
    EndDate->ShowSeconds = true;
    EndDate->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    addLabel(GroupBox2, QStringLiteral("End Date:"), EndDate, 3);

    GroupBox3 = group("GroupBox3", QStringLiteral("Billing Details"), 245, 74);
    BillingRate = place(GroupBox3, new TDBPositiveFloatEdit, "BillingRate", FirstColumn, 0, 80);
    BillingRate->SetDecimalPlaces(2);
    addLabel(GroupBox3, QStringLiteral("Billing Rate:"), BillingRate, 0);
    Billable = place(GroupBox3, new QCheckBox(QStringLiteral("Billable:")), "Billable", SecondColumn,
                     0, 80);
    // Right-to-left order puts the caption to the left of the box, like the other labels.
    Billable->setLayoutDirection(Qt::RightToLeft); // the caption left of the box
    BillAmount = place(GroupBox3, new TValueLabel, "BillAmount", FirstColumn, 1, 120);
    BillAmount->setStyleSheet(QStringLiteral("font-weight: bold;"));
    addLabel(GroupBox3, QStringLiteral("Total Amount:"), BillAmount, 1);
    // The billed time sits 24 pixels right of the second column, at 240.
    BilledTime = place(GroupBox3, new TValueLabel, "BilledTime", SecondColumn + 24, 1, 120);
    BilledTime->setAccessibleName(QStringLiteral("Billed time"));
    BilledTime->setToolTip(QStringLiteral("The time the amount bills: the duration rounded to "
                                          "the billing increment of the options."));

    GroupBox4 = group("GroupBox4", QStringLiteral("Notes"), 326, 130);
    GroupBox4->setToolTip(QStringLiteral("Double-click to edit the notes in a larger window."));
    // A double-click on the notes box is caught in eventFilter and opens the larger notes editor.
    GroupBox4->installEventFilter(this);
    TS_Notes = new QPlainTextEdit(GroupBox4);
    TS_Notes->setObjectName(QStringLiteral("TS_Notes"));
    TS_Notes->setAccessibleName(QStringLiteral("Notes"));
    TS_Notes->setFont(QFont(QStringLiteral("Courier New"), 9));
    TS_Notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Unlike the fixed controls, the notes edit fills its box through a layout.
    auto *notesLayout = new QVBoxLayout(GroupBox4);
    notesLayout->addWidget(TS_Notes);

    CategoryAction = MakeAction(this, "CategoryAction", QStringLiteral("C&ategories"),
                                QStringLiteral("Add a new category."));
    CategoryButton = new QPushButton(CategoryAction->text(), Panel());
    CategoryButton->setObjectName(QStringLiteral("CategoryButton"));
    CategoryButton->setToolTip(CategoryAction->toolTip());
    CategoryButton->setGeometry(buttonLeft, 8 + 64, 75, 25);
    // The button only triggers the action, so the button and the action run the one handler bound
    // in InitForm.
    connect(CategoryButton, &QPushButton::clicked, CategoryAction, &QAction::trigger);

    // Tab order: the groups from top to bottom, then the buttons.
    const QList<QWidget *> order = {ClientName->Button(), ParentProject, JvDBLookupCombo1, StartDate, StartTime,
                                    Duration, SelectDuration, PauseTime, SelectPause, BillingRate,
                                    Billable, TS_Notes, findChild<QPushButton *>(QStringLiteral("Button1")),
                                    findChild<QPushButton *>(QStringLiteral("Button2")), CategoryButton};
    // Each neighbouring pair in the list is chained, giving the tab order from top to bottom.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The bindings: each control shows its column when the row is loaded or
    // a value is written by code, and writes it back when the user changed it.
    TDataSource *source = DataSource();
    // BindCustom returns a callable that writes the control's value to the row; it is called here
    // only for edits made by the user.
    const auto changedDate = source->BindCustom(
        StartDate, StartDateField, [this](const QVariant &v) { StartDate->SetDate(v.toDate()); },
        [this] { return QVariant(StartDate->Date()); });
    // The date is written first so that the end and amount are computed from the new date.
    connect(StartDate, &TDateEdit::edited, this, [this, changedDate] {
        changedDate();
        DurationExit();
    });
    // The end and the amount follow every change of a time as the user makes
    // it, so no way of saving (Enter, Alt+S) can store an end or an amount
    // that belongs to another time.
    const QList<QPair<TTimeEdit *, QString>> times = {
        {StartTime, StartTimeField}, {Duration, DurationField}, {PauseTime, PauseField}};
    // When a time is loaded, a null or invalid time shows as 00:00.
    for (const auto &[edit, field] : times) {
        const auto changed = source->BindCustom(
            edit, field,
            [edit](const QVariant &v) { edit->setTime(v.toTime().isValid() ? v.toTime() : QTime(0, 0)); },
            [edit] { return QVariant(edit->time()); });
        // The value is written to the row before the end and amount are recomputed from the edits.
        connect(edit, &TTimeEdit::timeChanged, this, [this, edit, changed] {
            changed();
            // Once set, the flag stays set. The duration validator reads it.
            m_durationChanged = m_durationChanged || edit == Duration;
            DurationExit();
        });
    }
    BillingRate->SetDataBinding(source, RateField);
    // textEdited fires only for typing, so currentRate uses the typed rate before it reaches the
    // row.
    connect(BillingRate, &QLineEdit::textEdited, this, [this] {
        m_rateEdited = true;
        UpdateAmount();
    });
    // When the edit is left, the typed rate is written to the row.
    connect(BillingRate, &QLineEdit::editingFinished, this,
            [this] { guarded(this->prompter(), [this] { BillingRateExit(); }); });
    // The billable flag is stored as 1 or 0.
    const auto changedBillable = source->BindCustom(
        Billable, BillableField, [this](const QVariant &v) { Billable->setChecked(v.toInt() != 0); },
        [this] { return QVariant(Billable->isChecked() ? 1 : 0); });
    // clicked fires only for the user; a code call to setChecked (as in ClientNameClickBtn) skips
    // this slot.
    connect(Billable, &QCheckBox::clicked, this, [this, changedBillable] {
        changedBillable();
        BillableClick();
    });
    source->Bind(TS_Notes, QStringLiteral("TS_NOTES"));

    // The category list is the data module's, refilled whenever a screen adds
    // a category, so the choice is kept by its key.
    TClientDataset *categories = dmData->CategoriesDataset();
    JvDBLookupCombo1->setModel(categories);
    // An empty key writes a null category to the row.
    m_categoryChanged = source->BindCustom(
        JvDBLookupCombo1, CategoryField, [this](const QVariant &v) { showCategory(v); },
        [this] { return m_categoryKey.isEmpty() ? QVariant() : QVariant(m_categoryKey); });
    // While the list resets, index changes must not overwrite the kept key; restoreCategory clears
    // the flag after the reset.
    connect(categories, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_categoriesResetting = true; });
    connect(categories, &QAbstractItemModel::modelReset, this, &TTimesheetDetailForm::restoreCategory);
    connect(JvDBLookupCombo1, &QComboBox::currentIndexChanged, this, [this, categories](int index) {
        if (m_categoriesResetting)
            return;
        // No selection (index -1) clears the key.
        m_categoryKey = index < 0 ? QString()
                                  : categories->Value(index, QStringLiteral("CA_PK")).toString();
        m_categoryChanged();
    });
    connect(ClientName, &TEditButton::buttonClicked, this,
            [this] { guarded(this->prompter(), [this] { ClientNameClickBtn(); }); });

    Validators()->Add({ClientName, QStringLiteral("Client must be specified."),
                       [this] { return !ClientName->text().isEmpty(); }});
    // ParentProjetValidator
    Validators()->Add(RequiredFieldValidator(ParentProject, QStringLiteral("Project must be specified.")));
    // What was typed into the date and times is a date and times.
    Validators()->Add(CustomValidator(StartDate, [this] {
        return StartDate->IsEmpty() ? QStringLiteral("Start Date must be specified.")
                                    : StartDate->Problem(QStringLiteral("Start Date"));
    }, StartDate));
    const QList<QPair<TTimeEdit *, QString>> named = {{StartTime, QStringLiteral("Start time")},
                                                      {Duration, QStringLiteral("Duration")},
                                                      {PauseTime, QStringLiteral("Pause")}};
    for (const auto &[edit, name] : named)
        Validators()->Add(CustomValidator(edit, [edit, name] { return edit->Problem(name); }, edit));
    // DurationValidator
    // A record the timer stored without a duration (a run within one
    // minute) may still be saved as it is, to give it its project.
    Validators()->Add({Duration, QStringLiteral("Duration must be specified."),
                       [this] {
                           // A zero duration passes only for a record being edited whose duration
                           // has not changed. A new record, or one whose duration was set to
                           // 00:00, fails.
                           return Duration->time().msecsSinceStartOfDay() != 0
                                  || (IsEdit && !m_durationChanged);
                       },
                       Duration});
    // JvCustomValidator1
    Validators()->Add({JvDBLookupCombo1, QStringLiteral("Category must be specified."),
                       [this] { return !m_categoryKey.isEmpty(); }, JvDBLookupCombo1});
}

// This runs before the base InitForm, so its Save slot is connected ahead of any Save slot the
// base connects there, and Qt calls slots in the order they were connected.
void TTimesheetDetailForm::InitForm()
{
    // A rate still being typed is stored before Save checks and applies the
    // row (Alt+S saves without leaving the edit).
    connect(SaveAction(), &QAction::triggered, this,
            [this] { guarded(prompter(), [this] { finishPendingEdits(); }); });
    TBaseDetailForm::InitForm();
    Validators()->ClearErrors();
    ClientName->clear();
    ParentProject->clear();
    FieldPrefix = QStringLiteral("TS");
    // A pick from a preset list takes effect when the list closes.
    connect(SelectDuration, &TPresetComboBox::closedUp, this,
            [this] { guarded(prompter(), [this] { PresetCloseUp(SelectDuration); }); });
    connect(SelectPause, &TPresetComboBox::closedUp, this,
            [this] { guarded(prompter(), [this] { PresetCloseUp(SelectPause); }); });
    BillAmount->Clear();
    BilledTime->Clear();
    EndDate->Clear();
    BindGuarded(CategoryAction, prompter(), [this] { CategoryActionExecute(); });
    // Refreshing resets the category model, which runs restoreCategory and selects the row's
    // category again.
    dmData->RefreshCategories();
}

// New rows start now, at the minute the picker shows, with zero duration and pause and the end at
// the value origin.
void TTimesheetDetailForm::DetailDatasetAfterInsert()
{
    TBaseDetailForm::DetailDatasetAfterInsert();
    TRecordBuffer *row = DetailDataset();
    const QDateTime now = clock().now();
    row->SetValue(StartDateField, now.date());
    // The start picker shows hours and minutes: the record starts at the
    // minute it shows.
    row->SetValue(StartTimeField, QTime(now.time().hour(), now.time().minute()));
    row->SetValue(EndDateField, DateTimeValue::origin());
    row->SetValue(EndTimeField, QTime(0, 0));
    row->SetValue(DurationField, QTime(0, 0));
    row->SetValue(PauseField, QTime(0, 0));
    showBilled(QTime(0, 0));
    // A default duration of zero means none; the duration stays 00:00.
    if (ProgramOptions->DefaultDuration == 0)
        return;
    // The preset of the default duration, when there is one.
    const QString text = DateTimeValue::toTime(ProgramOptions->DefaultDuration).toString(PresetFormat);
    // The default is applied only when it matches a preset. Example: a default of half an hour
    // reads "00:30" and picks preset 1, while 00:20 matches none and is ignored.
    const int preset = SelectDuration->findText(text);
    if (preset < 0)
        return;
    SelectDuration->setCurrentIndex(preset);
    // This goes through the same path as a user's pick, so the row, the end and the amount all
    // follow.
    PresetCloseUp(SelectDuration);
}

void TTimesheetDetailForm::BeforeEditShow()
{
    // The names, end and amount are loaded before the invoice check, so a locked record still
    // shows them.
    DetailDatasetAfterOpen();
    // An invoiced record is shown, not changed.
    const QString invoice = DetailDataset()->Value(QStringLiteral("TS_INVOICE")).toString();
    if (!invoice.isEmpty()) {
        const QString text = Invoicing::LockedText(
            {invoice, DetailDataset()->Value(QStringLiteral("TS_INVOICEDATE")).toDate()});
        // Disabling the panel and Save leaves the record viewable but unchangeable; the status bar
        // tells which invoice holds it.
        Panel()->setEnabled(false);
        SaveAction()->setEnabled(false);
        setWindowTitle(windowTitle() + QStringLiteral(" (invoiced, read-only)"));
        StatusBar()->showMessage(text);
        StatusBar()->setAccessibleDescription(text);
    }
}

void TTimesheetDetailForm::DetailDatasetAfterOpen()
{
    // Only edits load here; new rows get their values in DetailDatasetAfterInsert.
    if (!IsEdit)
        return;
    const TRecordBuffer *row = DetailDataset();
    ClientKey = row->Value(QStringLiteral("TS_CL")).toString();
    ProjectKey = row->Value(QStringLiteral("TS_PR")).toString();
    TClient client(*dmData);
    // A key with no matching client leaves the name empty, so the client validator fails until one
    // is picked.
    if (client.FindByKey(ClientKey))
        ClientName->setText(client.Name());
    if (!ProjectKey.isEmpty()) {
        TProject project(*dmData);
        if (project.FindByKey(ProjectKey))
            ParentProject->setText(project.Name());
    }
    const QDate endDate = row->Value(EndDateField).toDate();
    const QTime endTime = row->Value(EndTimeField).toTime();
    // A row without a valid end date keeps the label as it was cleared in InitForm.
    if (endDate.isValid())
        EndDate->SetDateTime(DateTimeValue::fromDate(endDate) + DateTimeValue::fromTime(endTime));
    BillAmount->setText(MoneyText(row->Value(AmountField).toDouble(), 6));
    // A record stored before billing increments bills its duration.
    const QVariant billed = row->Value(BilledField);
    // A null billed column falls back to the duration.
    showBilled(billed.isNull() ? row->Value(DurationField).toTime() : billed.toTime());
}

void TTimesheetDetailForm::showBilled(const QTime &billed)
{
    // An invalid billed time counts as 00:00. m_billed feeds both the amount and BeforeSave.
    m_billed = billed.isValid() ? billed : QTime(0, 0);
    BilledTime->setText(QStringLiteral("Billed: %1").arg(m_billed.toString(ShortDurationFormat)));
}

void TTimesheetDetailForm::ClientNameClickBtn()
{
    // The picker refuses a client alone for this dialog: a record needs a project.
    const auto choice = TSelectClientProjectForm::Pick(prompter(), true, this);
    // A cancelled pick changes nothing.
    if (!choice)
        return;
    ClientName->setText(choice->ClientName);
    ParentProject->setText(choice->ProjectName);
    // The project's rate replaces any rate being typed, and billing is turned on exactly when that
    // rate is positive.
    m_rateEdited = false;
    DetailDataset()->SetValue(RateField, choice->Rate);
    Billable->setChecked(choice->Rate > 0);
    ClientKey = choice->ClientKey;
    ProjectKey = choice->ProjectKey;
    // An edited row takes the keys at once; a new row gets them in BeforeSave.
    if (IsEdit) {
        DetailDataset()->SetValue(QStringLiteral("TS_CL"), ClientKey);
        DetailDataset()->SetValue(QStringLiteral("TS_PR"), ProjectKey);
    }
    UpdateAmount();
}

void TTimesheetDetailForm::PresetCloseUp(QComboBox *list)
{
    // Only text in the hh:mm form counts; an empty or unmatched text is ignored.
    const QTime value = QTime::fromString(list->currentText(), PresetFormat);
    if (!value.isValid())
        return;
    // The value is written to the row, which the bindings show in the time edit, and then the end
    // and amount are recomputed.
    DetailDataset()->SetValue(list == SelectDuration ? DurationField : PauseField, value);
    UpdateEndTime();
    UpdateAmount();
}

void TTimesheetDetailForm::DurationExit()
{
    UpdateEndTime();
    UpdateAmount();
}

void TTimesheetDetailForm::BillingRateExit()
{
    // Leaving the edit without typing keeps the stored rate as it is (it
    // may have more decimals than the edit shows).
    if (!m_rateEdited)
        return;
    m_rateEdited = false;
    DetailDataset()->SetValue(RateField, BillingRate->Value());
    UpdateAmount();
}

void TTimesheetDetailForm::BillableClick()
{
    UpdateAmount();
}

void TTimesheetDetailForm::finishPendingEdits()
{
    // Only a typed rate can be pending; times and checkboxes write to the row as they change.
    BillingRateExit();
}

void TTimesheetDetailForm::UpdateEndTime()
{
    // A start date still being typed leaves the end where it was.
    if (!StartDate->Date().isValid())
        return;
    const EndMoment end = End(StartDate->Date(), StartTime->time(), Duration->time(), PauseTime->time());
    DetailDataset()->SetValue(EndDateField, end.date);
    DetailDataset()->SetValue(EndTimeField, end.time);
    EndDate->SetDateTime(DateTimeValue::fromDate(end.date) + DateTimeValue::fromTime(end.time));
}

double TTimesheetDetailForm::currentRate() const
{
    // While a rate is being typed, the edit's value is used; otherwise the stored rate is used at
    // full precision.
    return m_rateEdited ? BillingRate->Value() : DetailDataset()->Value(RateField).toDouble();
}

void TTimesheetDetailForm::UpdateAmount()
{
    // The amount is cleared to 0.00 first, so an unbillable or zero result shows 0.00.
    BillAmount->setText(MoneyText(0));
    // The billed time is the duration rounded by the options' billing increment, and it is shown
    // even when the record is not billable.
    showBilled(DateTimeValue::toTime(
        ProgramOptions->Billing.BilledDuration(DateTimeValue::fromTime(Duration->time()))));
    if (!Billable->isChecked())
        return;
    // The amount comes from the billed time, not the raw duration.
    const double amount = Amount(currentRate(), m_billed);
    if (amount > 0)
        BillAmount->setText(MoneyText(amount));
}

void TTimesheetDetailForm::BeforeSave()
{
    TRecordBuffer *row = DetailDataset();
    const QVariant end = row->Value(EndDateField);
    // A date-time value in the end column is cut to its date.
    if (end.typeId() == QMetaType::QDateTime)
        row->SetValue(EndDateField, end.toDateTime().date());
    row->SetValue(BillableField, Billable->isChecked() ? 1 : 0);
    // The amount stored is the one shown.
    bool ok = false;
    // The label's text is parsed back with the same locale, so the stored amount is rounded to
    // cents as shown. Text that does not parse stores 0.
    const double amount = QLocale().toDouble(BillAmount->text().trimmed(), &ok);
    row->SetValue(AmountField, ok ? amount : 0.0);
    // A record stored before billing increments keeps billing its duration
    // as long as that is what it bills.
    if (!IsEdit || !row->Value(BilledField).isNull() || m_billed != row->Value(DurationField).toTime())
        row->SetValue(BilledField, m_billed);
    // The base dialog stamps the row right after this; a new row takes its
    // client, project and user here.
    if (!IsEdit) {
        // Only new rows take the client, project and user here; edits wrote their keys when the
        // picker was used.
        row->SetValue(QStringLiteral("TS_CL"), ClientKey);
        row->SetValue(QStringLiteral("TS_PR"), ProjectKey);
        row->SetValue(QStringLiteral("TS_USER"), QString());
    }
}

void TTimesheetDetailForm::GroupBox4DblClick()
{
    const QString text = TS_Notes->toPlainText();
    const QString edited = EditNotes(QStringLiteral("Notes"), text);
    // The text is set only when the editor returned something different.
    if (edited != text)
        TS_Notes->setPlainText(edited);
}

void TTimesheetDetailForm::CategoryActionExecute()
{
    auto form = TBaseDetailForm::Create<TCategoryDetailForm>(prompter(), clock(), this);
    // Refreshing only after a category was added resets the list, and restoreCategory keeps this
    // record's choice.
    if (form->AddRecord())
        dmData->RefreshCategories();
}

void TTimesheetDetailForm::showCategory(const QVariant &key)
{
    // The key is kept first, so the lookup below can find it once the list is filled.
    m_categoryKey = key.toString();
    restoreCategory();
}

void TTimesheetDetailForm::restoreCategory()
{
    // The flag keeps the index changes below from writing the key back to the row.
    m_categoriesResetting = true;
    const TClientDataset *categories = dmData->CategoriesDataset();
    int found = -1;
    // A closed list is about to be filled again; only a filled one tells
    // that the category is gone.
    if (categories->Active()) {
        // The name column is shown; a missing column falls back to column 0.
        JvDBLookupCombo1->setModelColumn(std::max(0, categories->FieldIndex(QStringLiteral("CA_NAME"))));
        for (int row = 0; row < categories->RecordCount() && found < 0; ++row)
            if (categories->Value(row, QStringLiteral("CA_PK")).toString() == m_categoryKey)
                found = row;
        // A category missing from a filled list clears the key, so the category validator asks for
        // a new one.
        if (found < 0)
            m_categoryKey.clear();
    }
    // Index -1 leaves the combo with no item chosen.
    JvDBLookupCombo1->setCurrentIndex(found);
    m_categoriesResetting = false;
}

bool TTimesheetDetailForm::eventFilter(QObject *watched, QEvent *event)
{
    // The double-click is consumed here; every other event goes on to the base filter.
    if (watched == GroupBox4 && event->type() == QEvent::MouseButtonDblClick) {
        guarded(prompter(), [this] { GroupBox4DblClick(); });
        return true;
    }
    return TBaseDetailForm::eventFilter(watched, event);
}
