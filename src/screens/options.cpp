/*
 * An options dialog that edits a TProgramOptions object loaded for the given base and program
 * folders. The constructor builds six tabs and wires the buttons; FormCreate then loads the
 * options, and ShowOptions fills the controls and records a snapshot, m_shown, of what several of
 * them show. SaveButtonClick always writes the check boxes and choices. Text, duration, time and
 * idle values are written only when they differ from the snapshot, so a stored value the controls
 * cannot show exactly survives a save that leaves it untouched. Restore writes the defaults and
 * shows them again. CommaText turns the address lines into one comma-separated string and back.
 */
#include "screens/options.h"

#include "core/apperror.h"
#include "data/busycursor.h"
#include "core/datetimevalue.h"
#include "core/durationformats.h"
#include "core/localeformats.h"
#include "core/messages.h"
#include "framework/programfont.h"
#include "core/prompter.h"
#include "data/databasecheck.h"
#include "framework/dbpositivefloatedit.h"
#include "framework/editoptions.h"
#include "settings/optionsclass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace CommaText {

// An item is quoted when it is empty or holds whitespace, a comma or a quote, and its quotes are
// doubled. For example, {"a b", "c\"d", ""} becomes "a b","c""d","" with each item in quotes.
QString join(const QStringList &items)
{
    QStringList parts;
    for (const QString &item : items) {
        // Quoting an empty item keeps it apart from no item at all, which split returns for blank
        // text.
        const bool quoted = item.isEmpty() || std::any_of(item.begin(), item.end(), [](QChar c) {
                                return c.isSpace() || c == u',' || c == u'"';
                            });
        if (!quoted) {
            parts << item;
            continue;
        }
        QString inner = item;
        inner.replace(QLatin1String("\""), QLatin1String("\"\""));
        parts << QLatin1Char('"') + inner + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(','));
}

QStringList split(const QString &text)
{
    QStringList items;
    // Blank text gives no items instead of one empty item.
    if (text.trimmed().isEmpty())
        return items;
    const qsizetype end = text.size();
    qsizetype i = 0;
    for (;;) {
        // Spaces before an item are skipped, including spaces before its opening quote.
        while (i < end && text[i].isSpace())
            ++i;
        QString item;
        if (i < end && text[i] == u'"') {
            for (++i; i < end; ++i) {
                if (text[i] != u'"') {
                    item += text[i];
                } else if (i + 1 < end && text[i + 1] == u'"') {
                    item += text[++i];
                } else {
                    // Steps past the closing quote. A quote that is never closed takes the rest of
                    // the text.
                    ++i;
                    break;
                }
            }
        }
        // Unquoted text, or what follows a closing quote, runs to the next comma.
        qsizetype comma = text.indexOf(u',', i);
        if (comma < 0)
            comma = end;
        // Example: "a b",c gives ["a b", "c"], and a,b, gives ["a", "b", ""], since a trailing
        // comma ends with an empty item.
        item += text.mid(i, comma - i).trimmed();
        items << item;
        if (comma == end)
            return items;
        i = comma + 1;
    }
}

} // namespace CommaText

namespace {

// The preset default durations, in minutes.
constexpr std::array<int, 8> DurationPresets = {15, 30, 45, 60, 90, 120, 150, 180};

QString durationText(double value)
{
    // The value is a fraction of a day; 15 minutes is 15 / 1440.
    return DateTimeValue::toTime(value).toString(ShortDurationFormat);
}

// The memo's lines; a line break at the very end starts no line of its own.
QStringList memoLines(const QPlainTextEdit *memo)
{
    QString text = memo->toPlainText();
    // An empty memo gives no lines, so the address is saved as an empty string.
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QLabel *buddyLabel(const QString &caption, QWidget *control)
{
    // Made without a parent; the form layout that receives it takes ownership.
    auto *label = new QLabel(caption);
    label->setBuddy(control);
    return label;
}

// A line edit with a browse button after it, as one row of a form.
QWidget *withBrowseButton(QLineEdit *edit, QToolButton *button)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

QToolButton *browseButton(const QString &name)
{
    auto *button = new QToolButton;
    button->setText(QStringLiteral("..."));
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

QPushButton *dialogButton(const char *objectName, const QString &caption, const QString &name,
                          const QString &hint)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(QLatin1String(objectName));
    button->setAccessibleName(name);
    button->setToolTip(hint);
    // Without auto-default, Enter does not go to whichever button has focus; Save is the only
    // default button.
    button->setAutoDefault(false);
    return button;
}

QCheckBox *checkBox(const char *objectName, const QString &caption)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(objectName));
    return box;
}

} // namespace

TOptionsForm::TOptionsForm(const QString &baseDir, Prompter &prompter, QWidget *parent,
                           const QString &programDir)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(ProgramFont());

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The pages are built before the connects below, because those connects use buttons the pages
    // create.
    GeneralSheet = buildGeneralPage();
    ProjectTimerSheet = buildProjectTimerPage();
    DataSheet = buildDataPage();
    DisplaySheet = buildDisplayPage();
    ReportsSheet = buildReportsPage();
    BillingSheet = buildBillingPage();
    PageControl1->addTab(GeneralSheet, QStringLiteral("General"));
    PageControl1->addTab(ProjectTimerSheet, QStringLiteral("Project Timer"));
    PageControl1->addTab(DataSheet, QStringLiteral("Data"));
    PageControl1->addTab(DisplaySheet, QStringLiteral("Display"));
    PageControl1->addTab(ReportsSheet, QStringLiteral("Reports"));
    PageControl1->addTab(BillingSheet, QStringLiteral("Billing"));

    RestoreButton = dialogButton("RestoreButton", QStringLiteral("&Restore"), QStringLiteral("Restore"),
                                 QStringLiteral("Restore the default program options."));
    SaveButton = dialogButton("SaveButton", QStringLiteral("&Save"), QStringLiteral("Save"),
                              QStringLiteral("Save the program options."));
    // Enter in a field saves.
    SaveButton->setDefault(true);
    Button2 = dialogButton("Button2", QStringLiteral("&Cancel"), QStringLiteral("Cancel"),
                           QStringLiteral("Cancel changes made to the program options."));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(RestoreButton);
    buttons->addStretch(1);
    buttons->addWidget(SaveButton);
    buttons->addWidget(Button2);

    // Every tab shows: the dialog is as wide as its tabs need.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->setElideMode(Qt::ElideNone);
    auto *layout = new QVBoxLayout(this);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    connect(RestoreButton, &QPushButton::clicked, this,
            [this] { guarded(m_prompter, [this] { RestoreButtonClick(); }); });
    // A file that cannot be written keeps the dialog open with the changes.
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        // Accepts only when the save ran to its end. An error shown by guarded leaves the dialog
        // open.
        if (guarded(m_prompter, [this] { SaveButtonClick(); }))
            accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BackupLocationButton, &QToolButton::clicked, this, &TOptionsForm::browseBackupLocation);
    connect(DatabaseLocationButton, &QToolButton::clicked, this, &TOptionsForm::browseDatabaseLocation);
    connect(TestConnectionButton, &QPushButton::clicked, this,
            [this] { guarded(m_prompter, [this] { TestConnectionButtonClick(); }); });
    connect(LogoFileNameButton, &QToolButton::clicked, this, &TOptionsForm::browseLogoFileName);
    // Runs after every page is parented, so each line edit of every tab is found.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        OneLineField(edit);

    // Comes last, because ShowOptions fills controls that must exist by now.
    FormCreate(baseDir, programDir);
}

TOptionsForm::~TOptionsForm() = default;

bool TOptionsForm::Execute(Prompter &prompter, const QString &baseDir, QWidget *parent,
                           const QString &programDir, const QString &idleUnavailable)
{
    TOptionsForm form(baseDir, prompter, parent, programDir);
    // A non-empty reason disables the idle box and shows why; the idle value saved is then the
    // stored one.
    if (!idleUnavailable.isEmpty())
        form.SetIdleUnavailable(idleUnavailable);
    // True only when Save succeeded, since only a completed save accepts the dialog.
    return prompter.runDialog(form) == QDialog::Accepted;
}

void TOptionsForm::FormCreate(const QString &baseDir, const QString &programDir)
{
    EditedOptions = std::make_unique<TProgramOptions>(baseDir, programDir);
    // A failure in Create is reported, and the dialog shows whatever the object holds.
    guarded(m_prompter, [this] { EditedOptions->Create(); });
    ShowOptions();
}

QWidget *TOptionsForm::buildGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("GeneralSheet"));
    Rate = new TDBPositiveFloatEdit;
    Rate->setObjectName(QStringLiteral("Rate"));
    auto *rateRow = new QFormLayout;
    rateRow->addRow(buddyLabel(QStringLiteral("Default Rate:"), Rate), Rate);

    ConfirmExit = checkBox("ConfirmExit", QStringLiteral("Confirm Program Exit"));
    ShowErrorSummary = checkBox("ShowErrorSummary", QStringLiteral("Show Error Summary"));
    auto *confirm = new QGroupBox(QStringLiteral("Confirm"));
    auto *confirmLayout = new QVBoxLayout(confirm);
    confirmLayout->addWidget(ConfirmExit);
    confirmLayout->addWidget(ShowErrorSummary);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(rateRow);
    layout->addWidget(confirm);
    layout->addStretch(1);
    return page;
}

QWidget *TOptionsForm::buildProjectTimerPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ProjectTimerSheet"));
    LoadProject = new QGroupBox(QStringLiteral("Projects"));
    LoadProject->setObjectName(QStringLiteral("LoadProject"));
    LoadProjectItems = {new QRadioButton(QStringLiteral("Load All Active Projects")),
                        new QRadioButton(QStringLiteral("Load All Projects"))};
    auto *projectsLayout = new QVBoxLayout(LoadProject);
    for (QRadioButton *item : LoadProjectItems)
        projectsLayout->addWidget(item);

    DefaultDuration = new QComboBox;
    DefaultDuration->setObjectName(QStringLiteral("DefaultDuration"));
    for (const int minutes : DurationPresets)
        DefaultDuration->addItem(durationText(minutes / 1440.0), minutes);
    AutoStopTime = new QTimeEdit;
    AutoStopTime->setObjectName(QStringLiteral("AutoStopTime"));
    AutoStopTime->setDisplayFormat(LocaleFormats::shortTimeFormat());
    AutoStop = checkBox("AutoStop", QStringLiteral("Make Active?"));
    IdleMinutes = new QSpinBox;
    IdleMinutes->setObjectName(QStringLiteral("IdleMinutes"));
    // 0 turns idle detection off.
    IdleMinutes->setRange(0, TProgramOptions::MaxIdleMinutes);
    IdleMinutes->setToolTip(QStringLiteral("After this many minutes without keyboard or mouse input, "
                                           "and after sleep or a locked screen, the timer asks about the "
                                           "time away. 0 turns it off."));
    IdleMinutes->setAccessibleDescription(IdleMinutes->toolTip());
    IdleUnavailable = new QLabel;
    IdleUnavailable->setObjectName(QStringLiteral("IdleUnavailable"));
    IdleUnavailable->setWordWrap(true);
    IdleUnavailable->setMaximumWidth(320);
    IdleUnavailable->hide();
    IdleUnavailable->setBuddy(IdleMinutes);
    auto *form = new QFormLayout;
    form->addRow(buddyLabel(QStringLiteral("Default Duration:"), DefaultDuration), DefaultDuration);
    form->addRow(buddyLabel(QStringLiteral("Auto Stop Time:"), AutoStopTime), AutoStopTime);
    form->addRow(AutoStop);
    form->addRow(buddyLabel(QStringLiteral("Idle after (minutes):"), IdleMinutes), IdleMinutes);
    form->addRow(IdleUnavailable);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(LoadProject);
    layout->addLayout(form);
    layout->addStretch(1);
    return page;
}

QWidget *TOptionsForm::buildDataPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("DataSheet"));
    BackupLocation = new QLineEdit;
    BackupLocation->setObjectName(QStringLiteral("BackupLocation"));
    BackupLocation->setAccessibleName(QStringLiteral("Location"));
    BackupLocationButton = browseButton(QStringLiteral("Browse for the backup location"));
    BackupLocationButton->setObjectName(QStringLiteral("BackupLocationButton"));
    BackupDelete = checkBox("BackupDelete", QStringLiteral("Backup Data Before Delete:"));
    BackupOnExit = checkBox("BackupOnExit", QStringLiteral("Backup Data on Exit:"));

    auto *backup = new QGroupBox(QStringLiteral("Backup"));
    auto *form = new QFormLayout(backup);
    form->addRow(buddyLabel(QStringLiteral("Location:"), BackupLocation),
                 withBrowseButton(BackupLocation, BackupLocationButton));
    form->addRow(BackupDelete);
    form->addRow(BackupOnExit);

    // A folder of this machine, or one on a Firebird server that several
    // machines share ("host:/path/", "host/port:/path/").
    DatabaseLocation = new QLineEdit;
    DatabaseLocation->setObjectName(QStringLiteral("DatabaseLocation"));
    DatabaseLocation->setAccessibleName(QStringLiteral("Database location"));
    DatabaseLocation->setToolTip(QStringLiteral("The folder of zorvantdb.fdb, or a server's folder "
                                                "as host:/path/ or host/port:/path/"));
    DatabaseLocationButton = browseButton(QStringLiteral("Browse for the database location"));
    DatabaseLocationButton->setObjectName(QStringLiteral("DatabaseLocationButton"));
    TestConnectionButton = dialogButton("TestConnectionButton", QStringLiteral("&Test Connection"),
                                        QStringLiteral("Test connection"),
                                        QStringLiteral("Open the database at this location."));
    auto *database = new QGroupBox(QStringLiteral("Database"));
    auto *databaseForm = new QFormLayout(database);
    databaseForm->addRow(buddyLabel(QStringLiteral("Location:"), DatabaseLocation),
                         withBrowseButton(DatabaseLocation, DatabaseLocationButton));
    databaseForm->addRow(QString(), TestConnectionButton);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(database);
    layout->addWidget(backup);
    layout->addStretch(1);
    return page;
}

QWidget *TOptionsForm::buildDisplayPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("DisplaySheet"));
    BlankWhenZero = checkBox("BlankWhenZero", QStringLiteral("Blank When Zero Value"));
    auto *reports = new QGroupBox(QStringLiteral("Reports"));
    auto *reportsLayout = new QVBoxLayout(reports);
    reportsLayout->addWidget(BlankWhenZero);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(reports);
    layout->addStretch(1);
    return page;
}

QWidget *TOptionsForm::buildBillingPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("BillingSheet"));
    BillingIncrement = new QComboBox;
    BillingIncrement->setObjectName(QStringLiteral("BillingIncrement"));
    for (const int minutes : BillingRounding::Increments)
        BillingIncrement->addItem(minutes == 0 ? QStringLiteral("None: as worked")
                                  : minutes == 1 ? QStringLiteral("1 minute")
                                                 : QStringLiteral("%1 minutes").arg(minutes),
                                  minutes);
    BillingDirection = new QComboBox;
    BillingDirection->setObjectName(QStringLiteral("BillingDirection"));
    BillingDirection->addItem(QStringLiteral("Up"), int(BillingRounding::Direction::Up));
    BillingDirection->addItem(QStringLiteral("To the nearest"), int(BillingRounding::Direction::Nearest));
    auto *note = new QLabel(QStringLiteral(
        "Each record bills its duration rounded to the increment; the duration itself stays as "
        "worked. A change applies to records stored or edited from then on, never to invoiced "
        "ones. To the nearest rounds half an increment up."));
    note->setObjectName(QStringLiteral("BillingNote"));
    note->setWordWrap(true);
    note->setMaximumWidth(320);
    note->setBuddy(BillingIncrement);
    auto *form = new QFormLayout;
    form->addRow(buddyLabel(QStringLiteral("Round Billed Time To:"), BillingIncrement), BillingIncrement);
    form->addRow(buddyLabel(QStringLiteral("Rounding:"), BillingDirection), BillingDirection);
    // Rounding direction means nothing without an increment, so the direction box is enabled only
    // for a non-zero increment.
    connect(BillingIncrement, &QComboBox::currentIndexChanged, this,
            [this] { BillingDirection->setEnabled(BillingIncrement->currentData().toInt() != 0); });

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addStretch(1);
    return page;
}

QWidget *TOptionsForm::buildReportsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ReportsSheet"));
    LogoFileName = new QLineEdit;
    LogoFileName->setAccessibleName(QStringLiteral("Filename"));
    LogoFileName->setObjectName(QStringLiteral("LogoFileName"));
    LogoFileNameButton = browseButton(QStringLiteral("Browse for the logo file"));
    LogoFileNameButton->setObjectName(QStringLiteral("LogoFileNameButton"));
    auto *logo = new QGroupBox(QStringLiteral("Logo"));
    auto *logoForm = new QFormLayout(logo);
    logoForm->addRow(buddyLabel(QStringLiteral("Filename:"), LogoFileName),
                     withBrowseButton(LogoFileName, LogoFileNameButton));

    CompanyNameEdit = new QLineEdit;
    CompanyNameEdit->setObjectName(QStringLiteral("CompanyNameEdit"));
    AddressLinesEdit = new QPlainTextEdit;
    AddressLinesEdit->setObjectName(QStringLiteral("AddressLinesEdit"));
    AddressLinesEdit->setTabChangesFocus(true);
    AddressLinesEdit->setFixedHeight(72);
    auto *header = new QGroupBox(QStringLiteral("Header"));
    auto *headerForm = new QFormLayout(header);
    headerForm->addRow(buddyLabel(QStringLiteral("Company:"), CompanyNameEdit), CompanyNameEdit);
    headerForm->addRow(buddyLabel(QStringLiteral("Address:"), AddressLinesEdit), AddressLinesEdit);

    PageFooter = new QLineEdit;
    PageFooter->setObjectName(QStringLiteral("PageFooter"));
    auto *footer = new QGroupBox(QStringLiteral("Footer"));
    auto *footerForm = new QFormLayout(footer);
    footerForm->addRow(buddyLabel(QStringLiteral("Text:"), PageFooter), PageFooter);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(logo);
    layout->addWidget(header);
    layout->addWidget(footer);
    layout->addStretch(1);
    return page;
}

void TOptionsForm::ShowOptions()
{
    const TProgramOptions &o = *EditedOptions;
    setWindowTitle(QStringLiteral("Zorvant Options"));
    PageControl1->setCurrentIndex(0);

    ConfirmExit->setChecked(o.ConfirmExit);
    ShowErrorSummary->setChecked(o.ShowErrorSummary);
    BackupDelete->setChecked(o.ForceBackupBeforeDelete);
    BackupOnExit->setChecked(o.BackupOnExit);
    BlankWhenZero->setChecked(o.BlankWhenZero);
    AutoStop->setChecked(o.AutoStop);
    // Shown in the locale's format with the box's own number of decimals.
    Rate->setText(QLocale().toString(o.DefaultRate, 'f', Rate->DecimalPlaces()));

    // "ACTIVE" selects the first radio button; any other stored value selects "Load All Projects".
    LoadProjectItems[o.LoadProjects == QLatin1String("ACTIVE") ? 0 : 1]->setChecked(true);
    BackupLocation->setText(o.BackupLocation);
    DatabaseLocation->setText(o.DataLocation);
    // No preset may match: the list then shows nothing.
    DefaultDuration->setCurrentIndex(DefaultDuration->findText(durationText(o.DefaultDuration)));
    AutoStopTime->setTime(DateTimeValue::toTime(o.AutoStopTime));
    IdleMinutes->setValue(o.IdleMinutes);
    // A stored value that is not in the list gives index -1, and the box shows nothing.
    BillingIncrement->setCurrentIndex(BillingIncrement->findData(o.Billing.minutes));
    BillingDirection->setCurrentIndex(BillingDirection->findData(int(o.Billing.direction)));
    BillingDirection->setEnabled(o.Billing.minutes != 0);

    LogoFileName->setText(o.LogoFileName);
    CompanyNameEdit->setText(o.CompanyName);
    PageFooter->setText(o.BottomText);
    // The stored comma text becomes one address line per memo line.
    AddressLinesEdit->setPlainText(CommaText::split(o.AddressLine).join(QLatin1Char('\n')));

    // Taken after the controls are filled, so the comparisons in Save use what the controls show,
    // formatting included, and not the stored values.
    m_shown = {Rate->text(),
               DatabaseLocation->text(),
               DefaultDuration->currentIndex(),
               AutoStopTime->time(),
               IdleMinutes->value(),
               LogoFileName->text(),
               CompanyNameEdit->text(),
               AddressLinesEdit->toPlainText(),
               PageFooter->text()};

    // The report header and footer options are not offered; they pass
    // through the dialog unchanged.
    PageControl1->setTabVisible(PageControl1->indexOf(ReportsSheet), false);
}

void TOptionsForm::SaveButtonClick()
{
    TProgramOptions &o = *EditedOptions;
    // Checked before anything is taken, so a refusal changes nothing.
    if (DatabaseLocation->text() != m_shown.databaseLocation) {
        // typedDatabaseLocation throws on an empty box. This happens before any option is
        // assigned.
        o.DataLocation = typedDatabaseLocation();
        // The location always ends with a slash: a typed C:\data becomes C:/data/.
        if (!o.DataLocation.endsWith(QLatin1Char('/')))
            o.DataLocation += QLatin1Char('/');
    }
    o.LoadProjects = LoadProjectItems[0]->isChecked() ? QStringLiteral("ACTIVE") : QStringLiteral("ALL");

    // An empty folder stays empty rather than becoming the root folder; the
    // backup reports it, as it reports a folder that does not exist.
    o.BackupLocation = QDir::fromNativeSeparators(BackupLocation->text());
    if (!o.BackupLocation.isEmpty() && !o.BackupLocation.endsWith(QLatin1Char('/')))
        o.BackupLocation += QLatin1Char('/');

    o.BackupOnExit = BackupOnExit->isChecked();
    o.ConfirmExit = ConfirmExit->isChecked();
    // A rate shown with fewer decimals than it was stored with keeps its stored value while the
    // box is left untouched.
    if (Rate->text() != m_shown.rate)
        o.DefaultRate = Rate->Value();
    o.ForceBackupBeforeDelete = BackupDelete->isChecked();
    o.ShowErrorSummary = ShowErrorSummary->isChecked();

    // With no preset chosen (the stored duration matches none) the stored
    // duration stays.
    const int duration = DefaultDuration->currentIndex();
    // -1 means no preset matched the stored duration.
    if (duration >= 0 && duration != m_shown.duration)
        o.DefaultDuration = DefaultDuration->itemData(duration).toInt() / 1440.0;

    if (AutoStopTime->time() != m_shown.autoStopTime)
        o.AutoStopTime = DateTimeValue::fromTime(AutoStopTime->time());
    o.AutoStop = AutoStop->isChecked();
    // A disabled idle box, as set by SetIdleUnavailable, leaves the stored value.
    if (IdleMinutes->isEnabled() && IdleMinutes->value() != m_shown.idleMinutes)
        o.IdleMinutes = IdleMinutes->value();
    o.BlankWhenZero = BlankWhenZero->isChecked();
    // The increment and direction are always written, even when the direction box is disabled.
    o.Billing = {BillingIncrement->currentData().toInt(),
                 BillingRounding::Direction(BillingDirection->currentData().toInt())};

    if (LogoFileName->text() != m_shown.logoFileName)
        o.LogoFileName = LogoFileName->text();
    if (CompanyNameEdit->text() != m_shown.companyName)
        o.CompanyName = CompanyNameEdit->text();
    if (PageFooter->text() != m_shown.pageFooter)
        o.BottomText = PageFooter->text();
    if (AddressLinesEdit->toPlainText() != m_shown.addressLines)
        o.AddressLine = CommaText::join(memoLines(AddressLinesEdit));

    // Writes the file; a failure throws, is shown by guarded, and keeps the dialog open.
    o.SaveOptions();
    m_prompter.information(Messages::text(Msg::OptionsSaved));
}

void TOptionsForm::SetIdleUnavailable(const QString &reason)
{
    // The box is disabled and the reason is shown under it and given to screen readers.
    IdleMinutes->setEnabled(false);
    IdleUnavailable->setText(QStringLiteral("Not available here: %1").arg(reason));
    IdleUnavailable->setVisible(true);
    IdleMinutes->setAccessibleDescription(IdleUnavailable->text());
}

void TOptionsForm::RestoreButtonClick()
{
    // The defaults replace the file in one step, so a failed write leaves
    // the old file rather than none.
    auto defaults = std::make_unique<TProgramOptions>(EditedOptions->BaseDir(), EditedOptions->ProgramDir());
    defaults->SaveOptions();
    // The edited object is replaced only after the write succeeded. On failure the dialog keeps
    // the user's edits.
    EditedOptions = std::move(defaults);
    ShowOptions();
}

void TOptionsForm::browseBackupLocation()
{
    const QString folder = m_prompter.folderName(QStringLiteral("Select Database Backup Location"),
                                                 BackupLocation->text());
    // A cancelled browse returns an empty name and leaves the box as it was.
    if (!folder.isEmpty())
        BackupLocation->setText(folder);
}

QString TOptionsForm::typedDatabaseLocation() const
{
    const QString location = DatabaseLocation->text().trimmed();
    if (location.isEmpty()) {
        // Puts the cursor in the box so that the error message points at it.
        DatabaseLocation->setFocus();
        throw AppError(QStringLiteral("Enter the folder of the database, or the server and "
                                      "folder as host:/path/."));
    }
    // Trimmed, with native separators turned into forward slashes.
    return QDir::fromNativeSeparators(location);
}

void TOptionsForm::TestConnectionButtonClick()
{
    // Tests the typed location, whether saved or not, through the database file path built from
    // it.
    const QString file = TProgramOptions::DatabaseFileIn(typedDatabaseLocation());
    QStringList missing;
    {
        BusyCursor busy;
        missing = DatabaseCheck::MissingColumns(file);
    }
    // No missing columns counts as a database of this program.
    if (missing.isEmpty())
        m_prompter.information(
            QStringLiteral("Connected to %1.\nIt holds a Zorvant database.").arg(QDir::toNativeSeparators(file)));
    else
        m_prompter.error(QStringLiteral("Connected to %1, but it is not a Zorvant database.\nIt lacks %2.")
                             .arg(QDir::toNativeSeparators(file), DatabaseCheck::ListText(missing)));
}

void TOptionsForm::browseDatabaseLocation()
{
    const QString folder = m_prompter.folderName(QStringLiteral("Select Database Location"),
                                                 DatabaseLocation->text());
    if (!folder.isEmpty())
        DatabaseLocation->setText(folder);
}

void TOptionsForm::browseLogoFileName()
{
    const QString current = LogoFileName->text();
    const QString file = m_prompter.openFileName(QStringLiteral("Select Logo File"),
                                                 current.isEmpty() ? QString() : QFileInfo(current).path(),
                                                 QStringLiteral("JPG Files (*.jpg)"));
    if (!file.isEmpty())
        LogoFileName->setText(file);
}

void TOptionsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the dialog on its screen's available area after the base class shows it. A 400 × 300
    // dialog has its rect's centre at (199, 149), and the dialog moves so that point lands on the
    // area's centre.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}
