#pragma once

#include "framework/baselist.h"

// The list of work categories: names only, no search and no report.
class TListCategoriesFrame : public TBaseListFrame
{
    Q_OBJECT
public:
    TListCategoriesFrame(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);

    QString GetTableName() const override { return QStringLiteral("CATEGORIES"); }
    QString GetKeyFieldName() const override { return QStringLiteral("CA_PK"); }
    void ConfigureList() override;
    void CreateColumns() override;
    void RefreshList() override;
    void RemoveRecord(const QString &key) override;
};
