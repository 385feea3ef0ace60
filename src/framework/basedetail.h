#pragma once

#include <QDialog>
#include <QString>

class Clock;
class Prompter;
class QAction;
class QPushButton;
class QStatusBar;
class TDataSource;
class TRecordBuffer;
class TValidators;

// The modal dialog that adds or edits one row of one table. A record kind
// derives from it and adds its controls (on Panel()), validators, table and
// key names, column prefix and defaults; this class loads the row, gives a
// new row its key, stamps it, validates on Save and asks before dropping
// changes on Cancel.
class TBaseDetailForm : public QDialog
{
    Q_OBJECT
public:
    TBaseDetailForm(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);
    ~TBaseDetailForm() override;

    // Creates a dialog of the given kind ready for AddRecord or EditRecord.
    template <typename Form, typename... Args>
    static std::unique_ptr<Form> Create(Prompter &prompter, Clock &clock, Args &&...args)
    {
        auto form = std::make_unique<Form>(prompter, clock, std::forward<Args>(args)...);
        form->FormCreate();
        return form;
    }
    void FormCreate();

    bool AddRecord();
    bool EditRecord(const QString &key);

    virtual void BeforeEditShow() {}
    // Runs in the same transaction as the row's own write.
    virtual void BeforeSave() {}
    // After the row was stored, before the dialog closes.
    virtual void AfterSave() {}
    virtual void InitForm();
    virtual QString GetKeyFieldName() const { return {}; }
    virtual QString GetTableName() const { return {}; }

    void SaveActionExecute();
    void CancelActionExecute();
    static QString ModeCaption(bool adding, bool editing);
    QString EditNotes(const QString &title, const QString &text);

    bool IsEdit = false;
    QString RecordKey;
    QString FieldPrefix;

    TRecordBuffer *DetailDataset() const { return m_dataset; }
    TDataSource *DataSource() const { return m_dataSource; }
    TValidators *Validators() const { return m_validators; }
    QAction *SaveAction() const { return m_saveAction; }
    QAction *CancelAction() const { return m_cancelAction; }
    QStatusBar *StatusBar() const { return m_statusBar; }

protected:
    // Where a record kind puts its controls (fixed positions).
    QWidget *Panel() const { return m_panel; }
    // Sets the client area and puts the Save and Cancel buttons at buttonLeft.
    void SetClientSize(int width, int height, int buttonLeft);

    // After the table (adding) or the row (editing) was opened, before a new
    // row is appended.
    virtual void DetailDatasetAfterOpen() {}
    // After a new row was appended: the base makes its key; a record kind
    // then puts its defaults in.
    virtual void DetailDatasetAfterInsert();
    // Just before the row is written: the base stamps it (and keys a new row).
    virtual void DetailDatasetBeforePost();

    Prompter &prompter() const { return m_prompter; }
    Clock &clock() const { return m_clock; }

    void keyPressEvent(QKeyEvent *event) override;

private:
    bool hasChanges() const;
    void arrangeFocus();
    int run();
    // Asks which values to store where another machine changed fields of
    // this record that the user changed too; false when the user cancelled.
    bool settleConflicts();
    // The label of the control that shows the field; the field's name when
    // it has none.
    QString fieldCaption(const QString &field) const;

    Prompter &m_prompter;
    Clock &m_clock;
    TRecordBuffer *m_dataset;
    TDataSource *m_dataSource;
    TValidators *m_validators;
    QWidget *m_panel;
    QPushButton *m_button1;
    QPushButton *m_button2;
    QStatusBar *m_statusBar;
    QAction *m_saveAction;
    QAction *m_cancelAction;
};
