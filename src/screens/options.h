#pragma once

#include <QDialog>
#include <QStringList>
#include <QTime>
#include <array>
#include <memory>

class Prompter;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class TDBPositiveFloatEdit;
class TProgramOptions;

// A list of texts kept in one text: items separated by commas; an item that
// is empty or holds a blank, a comma or a double quote is written in double
// quotes, its own double quotes doubled. Reading also takes items written
// without quotes by hand, blanks around them dropped.
namespace CommaText {
QString join(const QStringList &items);
QStringList split(const QString &text);
} // namespace CommaText

// The Options command's dialog: the program options on tabbed pages. It works
// on its own options object, read from the options file when the dialog is
// made; Save writes that object to the file, Restore puts the default options
// into the file at once, Cancel writes nothing. The application's own options
// are not touched: the caller reloads them when the dialog closed with Save.
class TOptionsForm : public QDialog
{
    Q_OBJECT
public:
    // baseDir is the program's folder, the one the options file lies in. An
    // error in the file is shown here and the dialog goes on with the values
    // read until then, so that Save can mend the file.
    // programDir: the program's own folder (see TProgramOptions); the base
    // folder when empty.
    TOptionsForm(const QString &baseDir, Prompter &prompter, QWidget *parent = nullptr,
                 const QString &programDir = QString());
    ~TOptionsForm() override;

    // Opens the dialog modally through the prompter; true when it closed with
    // Save, the options file then holding the saved options.
    // idleUnavailable: why the computer cannot tell the input idle time, or
    // empty when it can (see SetIdleUnavailable).
    static bool Execute(Prompter &prompter, const QString &baseDir, QWidget *parent = nullptr,
                        const QString &programDir = QString(), const QString &idleUnavailable = QString());

    // The idle option is shown unavailable, with the reason under it; its
    // value passes through the dialog unchanged.
    void SetIdleUnavailable(const QString &reason);

    // Fills the controls from EditedOptions.
    void ShowOptions();
    // Takes the controls into EditedOptions, writes the options file and says
    // so. Throws AppError when the file cannot be written.
    void SaveButtonClick();
    // Replaces the options file by the defaults and shows them; the dialog
    // stays open.
    void RestoreButtonClick();
    // Opens the database at the location typed and says whether it is the
    // program's database, or why it cannot be opened.
    void TestConnectionButtonClick();

    // The options the dialog edits, created with the dialog.
    std::unique_ptr<TProgramOptions> EditedOptions;

    // The dialog's parts keep the names the program's design gives them.
    QTabWidget *PageControl1;             // the six pages
    QWidget *GeneralSheet, *ProjectTimerSheet, *DataSheet, *DisplaySheet, *ReportsSheet, *BillingSheet;
    TDBPositiveFloatEdit *Rate;           // DefaultRate
    QCheckBox *ConfirmExit;
    QCheckBox *ShowErrorSummary;
    QGroupBox *LoadProject;               // "Projects": the two items below
    std::array<QRadioButton *, 2> LoadProjectItems; // all active projects, all projects
    QComboBox *DefaultDuration;           // the preset durations
    QTimeEdit *AutoStopTime;
    QCheckBox *AutoStop;
    QSpinBox *IdleMinutes;                // minutes without input; 0 is off
    QLabel *IdleUnavailable;              // why the idle time cannot be read, hidden when it can
    QComboBox *BillingIncrement;          // Billing: the increment, none first
    QComboBox *BillingDirection;          // Billing: up or to the nearest
    QLineEdit *DatabaseLocation;          // DataLocation: a folder, or a server's folder
    QToolButton *DatabaseLocationButton;  // browses for a database folder
    QPushButton *TestConnectionButton;    // opens the database at the location
    QLineEdit *BackupLocation;            // the backup folder
    QToolButton *BackupLocationButton;    // browses for the backup folder
    QCheckBox *BackupDelete;              // ForceBackupBeforeDelete
    QCheckBox *BackupOnExit;
    QCheckBox *BlankWhenZero;
    QLineEdit *LogoFileName;
    QToolButton *LogoFileNameButton;      // browses for the logo file
    QLineEdit *CompanyNameEdit;
    QPlainTextEdit *AddressLinesEdit;     // AddressLine, one address line a line
    QLineEdit *PageFooter;                // BottomText
    QPushButton *RestoreButton;
    QPushButton *SaveButton;
    QPushButton *Button2;                 // Cancel

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate(const QString &baseDir, const QString &programDir);
    QWidget *buildGeneralPage();
    QWidget *buildProjectTimerPage();
    QWidget *buildDataPage();
    QWidget *buildDisplayPage();
    QWidget *buildReportsPage();
    QWidget *buildBillingPage();
    void browseBackupLocation();
    void browseDatabaseLocation();
    // The location typed, trimmed; an empty one is refused (AppError).
    QString typedDatabaseLocation() const;
    void browseLogoFileName();

    Prompter &m_prompter;

    // What ShowOptions put into the controls whose text may hold less than
    // the option (rounded, cut or matched to a preset): an option whose
    // control still shows this is saved as it was.
    struct Shown
    {
        QString rate, databaseLocation;
        int duration = -1;
        QTime autoStopTime;
        int idleMinutes = 0;
        QString logoFileName, companyName, addressLines, pageFooter;
    } m_shown;
};
