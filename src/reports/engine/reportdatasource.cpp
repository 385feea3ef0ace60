#include "reports/engine/reportdatasource.h"

#include <QAbstractItemModel>

int TModelDataSource::RecordCount() const
{
    return m_model.rowCount();
}

QStringList TModelDataSource::FieldNames() const
{
    QStringList names;
    for (int column = 0; column < m_model.columnCount(); ++column)
        names << m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return names;
}

QVariant TModelDataSource::Value(int row, int field) const
{
    return m_model.data(m_model.index(row, field), Qt::EditRole);
}
