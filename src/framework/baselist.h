#pragma once

#include "framework/listloading.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class Clock;
class Prompter;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QToolBar;
class TBaseDetailForm;
class TClientDataset;
class TDatasetExporter;
class TListGridModel;
class TNavigatorBar;
class TValidators;

// The generic record list: tool bar, search box with Find and Reset, the
// record count, sorting by a click on a column title, the navigator bar,
// export, printing, and column widths kept in columnwidths.ini. A record
// kind derives from it and supplies its table, key, columns, search
// criteria, statement, delete rule and report.
class TBaseListFrame : public QWidget
{
    Q_OBJECT
public:
    using DetailFormFactory = std::function<std::unique_ptr<TBaseDetailForm>()>;

    TBaseListFrame(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);
    ~TBaseListFrame() override;

    // Creates a list of the given kind, configured and filled.
    template <typename Frame, typename... Args>
    static Frame *Create(Prompter &prompter, Clock &clock, QWidget *parent, Args &&...args)
    {
        auto *frame = new Frame(prompter, clock, parent, std::forward<Args>(args)...);
        frame->Construct();
        return frame;
    }
    void Construct(); // ConfigureList, then SetupFrame

    DetailFormFactory DetailFormClass;
    bool SearchRefused = false;
    QString SortField;
    QString SelectedKey;
    QString ListReportName;
    QString SortDirection;
    QString ListSQL;

    virtual int GetOtherCriteriaCount() { return 0; }
    virtual void InitSearchDefaults();
    virtual void SortFieldChanged() {}
    virtual void AfterListQuery() {}
    virtual void ClearOtherCriteria() {}
    virtual void ConfigureList() {}
    virtual void CreateColumns();
    virtual void RefreshList();
    virtual void PrepareReport() {}
    void SetupFrame();
    virtual void RemoveRecord(const QString &key);
    // Why the record with the key must not be deleted, empty when it may;
    // asked before the confirmation.
    virtual QString DeleteRefusal(const QString &) { return {}; }
    virtual QString GetKeyFieldName() const { return {}; }
    virtual QString GetTableName() const { return {}; }

    // A text shown while the rows of the list still come shows again after
    // AfterListQuery when they are all in, so the status bar ends as if they
    // had come at once.
    void ShowStatus(const QString &text);
    // Runs ListSQL: the first rows show at once, the rest follow while the
    // window keeps answering. The record count label counts them as they
    // come; its final count, the closing of an empty list and AfterListQuery
    // follow the last row. A failure before the first rows throws; a later
    // one empties the list and shows the database's error.
    void RunListQuery();
    void FindActionExecute();
    void ResetActionExecute();
    void NewActionExecute();
    void EditActionExecute();
    void DeleteActionExecute();
    void ExportActionExecute();
    void PrintActionExecute();
    void ArrangeSearchButtons();
    // save: true writes the widths (and the hidden columns), false reads them.
    void StoreColumnWidths(bool save);
    // The grid's column chooser: which columns show.
    void ChooseColumns();
    // The list's name for documents ("Clients").
    QString ListName() const;
    void ListGridTitleClick(int column);

    QAction *FindAction, *ResetAction, *NewAction, *EditAction, *DeleteAction, *ExportAction,
        *PrintAction;
    // The screen's parts keep the names the program's design gives them.
    QToolBar *JvToolBar1;                 // the list's tool bar: New, Edit, Delete, Export, Print
    QGroupBox *SearchBox;                 // the search criteria, Find and Reset
    QLabel *RecordCountLabel;             // "Total No. of Records: n"
    QPushButton *FindButton;
    QPushButton *ResetButton;
    QTableView *ListGrid;                 // the rows
    TNavigatorBar *SMDBAccessNavigator1;  // the navigator bar under the grid
    QStatusBar *JvStatusBar1;             // the sort text and the subclass's status
    QMenu *PopupMenu1;                    // the grid's context menu
    TClientDataset *ListDataset;          // every row of the list's statement
    TListGridModel *GridModel;            // the grid's columns over ListDataset
    TValidators *Validators;              // checks of the search criteria
    TDatasetExporter *DatasetExporter() const { return m_exporter.get(); }

protected:
    // Adds a grid column showing a field under a title (for CreateColumns),
    // with its own display of the values when given, and its default width
    // (stored widths replace it).
    void AddColumn(const QString &field, const QString &title, int width = 0,
                   std::function<QString(const QVariant &)> display = {});
    // Hides a command's tool bar button; the command itself stays.
    void HideToolBarButton(QAction *action);
    // The value of a field in the current row; empty when the list is empty.
    QVariant CurrentValue(const QString &field) const;
    // The list report's own values; the base knows only "PAGEFOOTER".
    virtual void ReporterGetValue(const QString &name, QString &value,
                                  const std::function<QVariant(const QString &)> &field);

    Prompter &prompter() const { return m_prompter; }
    Clock &clock() const { return m_clock; }

    void resizeEvent(QResizeEvent *event) override;
    // A click or a key in the grid is the user's action: see TListLoading.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The user chose what to do: a row still to come no longer becomes
    // current.
    void userActed();
    void setCurrentRow(int row);
    void reopenList();
    // The end of RunListQuery, once every row is in.
    void finishListQuery();
    void rowsArrived();
    void rowsComplete();
    void placeWishedRow();
    void listFetchFailed(const QString &error);
    void showRecordCount();
    // Puts the rows in ListSQL's order without reading them again, when
    // every row of the same selection is in and the order is one the
    // program can follow; false otherwise.
    bool sortInMemory();

    Prompter &m_prompter;
    Clock &m_clock;
    std::unique_ptr<TDatasetExporter> m_exporter;
    QHash<QAction *, QAction *> m_toolBarEntries;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_sortClicked = false; // RefreshList comes from a click on a title
    QHash<QString, bool> m_textsByCodePoint; // by the fields of an order
    bool m_constructed = false;
    TListLoading m_loading;
};
