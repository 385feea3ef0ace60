#pragma once

#include "framework/baselist.h"

class QLineEdit;
class TEditButton;

// The list of projects and sub-projects with their clients, searched by
// client (through the picker) and project name (in capitals). Deleting a
// project deletes its records; its sub-projects stay.
class TListProjectsFrame : public TBaseListFrame
{
    Q_OBJECT
public:
    TListProjectsFrame(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);

    QString GetTableName() const override { return QStringLiteral("PROJECT"); }
    QString GetKeyFieldName() const override { return QStringLiteral("PR_PK"); }
    int GetOtherCriteriaCount() override;
    void ClearOtherCriteria() override;
    void ConfigureList() override;
    void CreateColumns() override;
    void RefreshList() override;
    void PrepareReport() override;
    void RemoveRecord(const QString &key) override;
    QString DeleteRefusal(const QString &key) override;
    void ClientNameClickBtn();

    TEditButton *ClientName; // search: the client, filled by the picker only
    QLineEdit *ProjectName;  // search: the project's name

protected:
    void ReporterGetValue(const QString &name, QString &value,
                          const std::function<QVariant(const QString &)> &field) override;
};
