/*
 * Builds the dialog for one category: a name edit and an active check box in one group box, a
 * description editor in another, each bound to a column of the CATEGORIES table through the form's
 * data source. InitForm clears earlier validation errors and sets the field prefix; a newly
 * inserted record is marked active, and a save makes the data module refresh its categories.
 */
#include "screens/category.h"

#include "data/data.h"
#include "framework/datasource.h"
#include "framework/recordbuffer.h"
#include "framework/validators.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TCategoryDetailForm::TCategoryDetailForm(Prompter &prompter, Clock &clock, QWidget *parent)
    : TBaseDetailForm(prompter, clock, parent)
{
    setObjectName(QStringLiteral("CategoryDetailForm"));
    SetClientSize(343, 340, 257);

    auto *details = new QGroupBox(QStringLiteral("Category Name Details"), Panel());
    details->setGeometry(8, 8, 241, 81);
    auto *nameLabel = new QLabel(QStringLiteral("Name:"), details);
    nameLabel->move(8, 24);
    NameEdit = new QLineEdit(details);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setGeometry(56, 21, 121, 21);
    nameLabel->setBuddy(NameEdit);
    auto *activeLabel = new QLabel(QStringLiteral("Active:"), details);
    activeLabel->move(8, 48);
    ActiveCheck = new QCheckBox(details);
    ActiveCheck->setObjectName(QStringLiteral("ActiveCheck"));
    ActiveCheck->move(56, 48);
    activeLabel->setBuddy(ActiveCheck);

    auto *description = new QGroupBox(QStringLiteral("Description"), Panel());
    description->setGeometry(8, 96, 241, 217);
    DescriptionEdit = new QPlainTextEdit(description);
    DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    DescriptionEdit->setFont(QFont(QStringLiteral("Courier New"), 9));
    auto *layout = new QVBoxLayout(description);
    layout->addWidget(DescriptionEdit);

    // Binding ties each widget to its column, so the base form's load and save move the values
    // without code here.
    DataSource()->Bind(NameEdit, QStringLiteral("CA_NAME"));
    // CA_ACTIVE holds the text "Y" or "N" rather than a boolean; these two strings are the values
    // the check box maps to.
    DataSource()->Bind(ActiveCheck, QStringLiteral("CA_ACTIVE"), QStringLiteral("Y"),
                       QStringLiteral("N"));
    DataSource()->Bind(DescriptionEdit, QStringLiteral("CA_DESCRIPTION"));
}

void TCategoryDetailForm::InitForm()
{
    TBaseDetailForm::InitForm();
    Validators()->ClearErrors();
    // The prefix matches the CA_ columns bound in the constructor.
    FieldPrefix = QStringLiteral("CA");
}

void TCategoryDetailForm::DetailDatasetAfterInsert()
{
    TBaseDetailForm::DetailDatasetAfterInsert();
    // Runs after the base class's own insert handling, so a new category starts with CA_ACTIVE set
    // to "Y", the same value the check box reads as ticked.
    DetailDataset()->SetValue(QStringLiteral("CA_ACTIVE"), QStringLiteral("Y"));
}

void TCategoryDetailForm::AfterSave()
{
    dmData->RefreshCategories();
}
