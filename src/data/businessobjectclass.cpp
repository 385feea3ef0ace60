/*
 * Looks up one row by key. FindByKey builds a select from the subclass's table and key field, runs
 * it, and on a hit calls LoadFields. LoadFields reads the row through Query, which points at
 * FindByKey's local query only while that call lasts.
 */
#include "data/businessobjectclass.h"

#include "data/sqlfilterclass.h"
#include "data/sqlquery.h"

#include <QScopeGuard>

TBusinessObject::TBusinessObject(TdmData &data) : m_data(data) {}

TBusinessObject::~TBusinessObject() = default;

void TBusinessObject::LoadFields() {}

QString TBusinessObject::GetKeyFieldName() const
{
    return {};
}

QString TBusinessObject::GetTableName() const
{
    return {};
}

void TBusinessObject::LoadKeyAndName(const QString &keyField, const QString &nameField)
{
    m_key = Query->FieldByName(keyField).toString();
    m_name = Query->FieldByName(nameField).toString();
}

bool TBusinessObject::FindByKey(const QString &key)
{
    TSQLFilter filter(GetTableName());
    filter.AddEquals(GetKeyFieldName(), key);

    TSQLQuery query(m_data);
    Query = &query;
    // The guard resets Query on every exit, including a thrown error, so Query never points at the
    // destroyed local.
    const auto forget = qScopeGuard([this] { Query = nullptr; });
    query.SetSQL(filter.GetSelectSQL());
    query.Open();
    if (!query.Next())
        return false;
    LoadFields();
    return true;
}
