#pragma once

#include "framework/basedetail.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// Adds or edits one work category.
class TCategoryDetailForm : public TBaseDetailForm
{
    Q_OBJECT
public:
    TCategoryDetailForm(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);

    void InitForm() override;
    QString GetKeyFieldName() const override { return QStringLiteral("CA_PK"); }
    QString GetTableName() const override { return QStringLiteral("CATEGORIES"); }

    QLineEdit *NameEdit;
    QCheckBox *ActiveCheck;
    QPlainTextEdit *DescriptionEdit;

protected:
    void DetailDatasetAfterInsert() override;
    // Every category list of the program shows the stored category at once.
    void AfterSave() override;
};
