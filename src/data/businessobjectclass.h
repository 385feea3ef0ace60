#pragma once

#include <QString>

class TdmData;
class TSQLQuery;

// Turns a stored key into the row's name: a screen creates a lookup object
// for the table, asks it to find the key, reads Name and frees it.
class TBusinessObject
{
public:
    explicit TBusinessObject(TdmData &data);
    virtual ~TBusinessObject();

    // True when a row with that key exists; Key and Name then hold its values.
    // A key that finds nothing (empty, deleted, or containing quotes) leaves
    // them as they were. Database errors reach the caller.
    bool FindByKey(const QString &key);

    QString Key() const { return m_key; }
    QString Name() const { return m_name; }

protected:
    virtual void LoadFields();
    virtual QString GetKeyFieldName() const;
    virtual QString GetTableName() const;

    // For LoadFields: Key and Name from the named columns of the current row.
    void LoadKeyAndName(const QString &keyField, const QString &nameField);

    // The query of FindByKey, positioned on the row found; null otherwise.
    TSQLQuery *Query = nullptr;

private:
    TdmData &m_data;
    QString m_key;
    QString m_name;
};
