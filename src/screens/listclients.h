#pragma once

#include "framework/baselist.h"

class QLineEdit;

// The list of clients, searched by client name and contact name (typed in
// capitals). Deleting a client deletes its projects and every record booked
// for it, all or nothing.
class TListClientsFrame : public TBaseListFrame
{
    Q_OBJECT
public:
    TListClientsFrame(Prompter &prompter, Clock &clock, QWidget *parent = nullptr);

    QString GetTableName() const override { return QStringLiteral("CLIENT"); }
    QString GetKeyFieldName() const override { return QStringLiteral("CL_PK"); }
    void ConfigureList() override;
    void CreateColumns() override;
    void RefreshList() override;
    void PrepareReport() override;
    void RemoveRecord(const QString &key) override;
    QString DeleteRefusal(const QString &key) override;

    QLineEdit *ClientName;  // search: the client's name
    QLineEdit *ContactName; // search: the contact's name
};
