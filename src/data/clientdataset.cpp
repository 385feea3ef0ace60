#include "data/clientdataset.h"

#include "common/apperror.h"
#include "data/data.h"
#include "data/sqlquery.h"

#include <QSqlRecord>

TClientDataset::TClientDataset(QObject *parent) : QAbstractTableModel(parent) {}

void TClientDataset::Open(TdmData &data)
{
    TSQLQuery query(data);
    query.SetSQL(m_commandText);
    query.Open();

    QStringList fields;
    std::vector<QList<QVariant>> rows;
    QSqlQuery &q = query.query();
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    while (q.next()) {
        QList<QVariant> row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            QVariant v = q.value(i);
            // Text blobs arrive as bytes.
            if (v.typeId() == QMetaType::QByteArray)
                v = QString::fromUtf8(v.toByteArray());
            row.append(v);
        }
        rows.push_back(std::move(row));
    }

    beginResetModel();
    m_fields = fields;
    m_rows = std::move(rows);
    m_active = true;
    endResetModel();
}

void TClientDataset::Close()
{
    if (!m_active)
        return;
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    m_active = false;
    endResetModel();
}

int TClientDataset::FieldIndex(const QString &name) const
{
    return int(m_fields.indexOf(name.toUpper()));
}

QVariant TClientDataset::Value(int row, const QString &field) const
{
    const int column = FieldIndex(field);
    if (column < 0)
        throw AppError(QStringLiteral("Field '%1' not found").arg(field));
    return m_rows[size_t(row)][column];
}

int TClientDataset::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TClientDataset::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TClientDataset::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows[size_t(index.row())][index.column()];
}

QVariant TClientDataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_fields.size())
        return m_fields[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
