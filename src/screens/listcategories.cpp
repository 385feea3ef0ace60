/*
 * Lists the CATEGORIES table by name, with no search box and no Print button on the tool bar.
 * Refreshing builds an unfiltered select in the current sort order. Deleting a category that is in
 * use asks first. After a delete the program's category lists are refreshed before the base class
 * removes the row.
 */
#include "screens/listcategories.h"

#include "core/messages.h"
#include "core/prompter.h"
#include "data/data.h"
#include "data/sqlfilterclass.h"
#include "screens/category.h"

#include <QAction>
#include <QGroupBox>

TListCategoriesFrame::TListCategoriesFrame(Prompter &prompter, Clock &clock, QWidget *parent)
    : TBaseListFrame(prompter, clock, parent)
{
    setObjectName(QStringLiteral("ListCategoriesFrame"));
    // Categories have no search criteria, so the search box is hidden.
    SearchBox->hide();
    // The tool bar's Print goes; the context menu keeps its entry.
    HideToolBarButton(PrintAction);
}

void TListCategoriesFrame::ConfigureList()
{
    // Factory for the detail form that edits or adds a category.
    DetailFormClass = [this] {
        return TBaseDetailForm::Create<TCategoryDetailForm>(prompter(), clock(), this);
    };
    SortField = QStringLiteral("CA_NAME");
}

void TListCategoriesFrame::CreateColumns()
{
    AddColumn(QStringLiteral("CA_NAME"), QStringLiteral("Category"));
}

void TListCategoriesFrame::RefreshList()
{
    // No match criteria: every category is selected, sorted by SortField and SortDirection.
    TSQLFilter filter(GetTableName());
    filter.AddOrderBy(SortField, SortDirection);
    ListSQL = filter.GetSelectSQL();
    TBaseListFrame::RefreshList();
}

void TListCategoriesFrame::RemoveRecord(const QString &key)
{
    // A category in use is deleted only on a Yes to the warning. Any other answer keeps it, while
    // an unused category is deleted without a question.
    if (dmData->IsCategoryUsed(key)
        && prompter().message(Prompter::applicationTitle(), Messages::text(Msg::CategoryInUse),
                              Prompter::Icon::Warning, Prompter::Buttons::YesNo)
               != Prompter::Answer::Yes)
        return;
    dmData->DeleteWhere(GetTableName(), GetKeyFieldName(), key);
    // No category box of the program offers it any longer.
    dmData->RefreshCategories();
    TBaseListFrame::RemoveRecord(key);
}
