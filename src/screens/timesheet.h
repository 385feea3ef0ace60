#pragma once

#include "framework/basedetail.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDateEdit;
class TDateTimeLabel;
class TDBPositiveFloatEdit;
class TEditButton;
class TPresetComboBox;
class TTimeEdit;
class TValueLabel;

// The arithmetic the timesheet dialog shows, without widgets.
namespace TimesheetArithmetic {

struct EndMoment
{
    QDate date;
    QTime time;
};

// The end of a record: its start plus its duration plus its pause, on the
// next day when it passes midnight. Clock times, not instants: a change to
// or from summer time does not move the end.
EndMoment End(const QDate &startDate, const QTime &startTime, const QTime &duration,
              const QTime &pause);

// Rate times hours to four decimals (ties to the even one), the duration
// counted without its milliseconds; 0 when either is 0.
double Amount(double rate, const QTime &duration);

// An amount with two decimals in the locale's number format, halves of a
// cent rounded away from zero (28.125 gives 28.13), right-aligned to at
// least width characters.
QString MoneyText(double amount, int width = 0);

} // namespace TimesheetArithmetic

// Adds or edits one time record: the client and project (picked), the
// category, the start, the duration and pause (typed or chosen from
// presets), the rate and whether the work is billable. The dialog works out
// the end and the amount, and stores the amount it shows.
class TTimesheetDetailForm : public TBaseDetailForm
{
    Q_OBJECT
public:
    TTimesheetDetailForm(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);

    void BeforeEditShow() override;
    void BeforeSave() override;
    void InitForm() override;
    QString GetKeyFieldName() const override { return QStringLiteral("TS_PK"); }
    QString GetTableName() const override { return QStringLiteral("TIMESHEET"); }

    void ClientNameClickBtn();
    void DetailDatasetAfterOpen();
    void BillableClick();
    void DurationExit();
    void GroupBox4DblClick();
    void BillingRateExit();
    void PresetCloseUp(QComboBox *list);
    void UpdateEndTime();
    void UpdateAmount();
    void CategoryActionExecute();

    QString ClientKey;
    QString ProjectKey;

    // The preset durations and pauses, hours:minutes.
    static const QStringList Presets;

    // The dialog's parts keep the names the program's design gives them.
    QGroupBox *GroupBox1;               // "Client / Project Details"
    TEditButton *ClientName;            // the picked client; its button opens the picker
    QLineEdit *ParentProject;           // the picked project or sub-project
    QComboBox *JvDBLookupCombo1;        // TS_CA: the category, by name
    QGroupBox *GroupBox2;               // "Time Details"
    TDateEdit *StartDate;               // TS_STARTDATE
    TTimeEdit *StartTime;               // TS_STARTTIME
    TTimeEdit *Duration;                // TS_DURATION
    TPresetComboBox *SelectDuration;    // preset durations
    TTimeEdit *PauseTime;               // TS_PAUSE
    TPresetComboBox *SelectPause;       // preset pauses
    TDateTimeLabel *EndDate;            // the end worked out: TS_ENDDATE and TS_ENDTIME
    QGroupBox *GroupBox3;               // "Billing Details"
    TDBPositiveFloatEdit *BillingRate;  // TS_RATE
    QCheckBox *Billable;                // TS_BILLABLE
    TValueLabel *BillAmount;            // the amount, stored as TS_AMOUNT
    TValueLabel *BilledTime;            // the time the amount bills, stored as TS_BILLED
    QGroupBox *GroupBox4;               // "Notes"; a double click opens the notes editor
    QPlainTextEdit *TS_Notes;           // TS_NOTES
    QAction *CategoryAction;            // "C&ategories": adds a category
    QPushButton *CategoryButton;

protected:
    void DetailDatasetAfterInsert() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    double currentRate() const;
    void restoreCategory();
    void showCategory(const QVariant &key);
    void finishPendingEdits();

    QString m_categoryKey;          // the category chosen, kept across refills of the list
    bool m_categoriesResetting = false;
    std::function<void()> m_categoryChanged; // marks TS_CA as changed by the user
    bool m_rateEdited = false;      // the rate was typed and not yet stored in TS_RATE
    // The billed time shown and stored: the record's own until the duration,
    // rate or billable flag changes, then the duration rounded by the
    // options' billing increment.
    QTime m_billed;
    void showBilled(const QTime &billed);
    bool m_durationChanged = false; // the user changed the duration
};
