/*
 * Adapts a table model to the report's row source. The constructor ties the model's signals for
 * resets, layout changes, row and column moves, inserts and removals, and data changes to one
 * flag, so Changed() turns true once the model changes. The destructor drops those connections
 * again. Rows, column names and values are read from the model each time they are asked for.
 */
#include "reports/engine/reportdatasource.h"

#include <QAbstractItemModel>

TModelDataSource::TModelDataSource(const QAbstractItemModel &model) : m_model(model)
{
    // The connections have no context object, so the lambda, which captures this, stays connected
    // until the destructor disconnects it.
    const auto changed = [this] { m_changed = true; };
    m_connections = {
        QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, changed),
        QObject::connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, changed),
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, changed),
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, changed),
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeMoved, changed),
        QObject::connect(&model, &QAbstractItemModel::columnsAboutToBeInserted, changed),
        QObject::connect(&model, &QAbstractItemModel::columnsAboutToBeRemoved, changed),
        QObject::connect(&model, &QAbstractItemModel::dataChanged, changed),
    };
}

TModelDataSource::~TModelDataSource()
{
    for (const QMetaObject::Connection &connection : m_connections)
        QObject::disconnect(connection);
}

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
    // The edit role is used rather than the display role, so a column hands over its stored value,
    // not its formatted text.
    return m_model.data(m_model.index(row, field), Qt::EditRole);
}
