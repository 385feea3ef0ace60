#include "data/clientdataset.h"

#include "common/apperror.h"
#include "data/data.h"
#include "data/sqlquery.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

TClientDataset::TClientDataset(QObject *parent) : QAbstractTableModel(parent) {}

namespace {
int storedType(int sqlType)
{
    switch (sqlType) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QMetaType::Double;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QMetaType::LongLong;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return sqlType;
    default:
        return QMetaType::QString; // texts; text blobs arrive as bytes
    }
}
} // namespace

void TClientDataset::Column::append(const QVariant &value)
{
    null.push_back(value.isNull());
    switch (type) {
    case QMetaType::Double:
        real.push_back(value.toDouble());
        return;
    case QMetaType::LongLong:
        whole.push_back(value.toLongLong());
        return;
    case QMetaType::QDate:
        whole.push_back(value.toDate().toJulianDay());
        return;
    case QMetaType::QTime:
        whole.push_back(value.toTime().msecsSinceStartOfDay());
        return;
    case QMetaType::QDateTime:
        stamp.push_back(value.toDateTime());
        return;
    default: {
        QString string = value.typeId() == QMetaType::QByteArray
                             ? QString::fromUtf8(value.toByteArray())
                             : value.toString();
        if (sharing && string.size() <= 64) {
            const auto found = shared.constFind(string);
            if (found != shared.constEnd())
                string = found.value();
            else
                shared.insert(string, string);
            // A column of mostly different values (keys, notes) is not worth it.
            if (shared.size() > 1000 && shared.size() * 2 > qsizetype(text.size())) {
                sharing = false;
                shared.clear();
            }
        }
        text.push_back(std::move(string));
    }
    }
}

QVariant TClientDataset::Column::at(int row) const
{
    const size_t i = size_t(row);
    if (null[i])
        return QVariant(QMetaType(type));
    switch (type) {
    case QMetaType::Double: return real[i];
    case QMetaType::LongLong: return whole[i];
    case QMetaType::QDate: return QDate::fromJulianDay(whole[i]);
    case QMetaType::QTime: return QTime::fromMSecsSinceStartOfDay(int(whole[i]));
    case QMetaType::QDateTime: return stamp[i];
    default: return text[i];
    }
}

void TClientDataset::Open(TdmData &data)
{
    // A statement that fails, also after some rows, leaves the dataset
    // closed: part of a result must not pass for the whole.
    Close();
    TSQLQuery query(data);
    query.SetSQL(m_commandText);
    query.Open();

    QStringList fields;
    std::vector<Column> columns;
    QSqlQuery &q = query.query();
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i) {
        fields << record.fieldName(i);
        columns.emplace_back();
        columns.back().type = storedType(record.field(i).metaType().id());
    }
    int rows = 0;
    while (query.Next()) {
        for (int i = 0; i < int(columns.size()); ++i)
            columns[size_t(i)].append(q.value(i));
        ++rows;
    }
    for (Column &column : columns)
        column.shared.clear();

    beginResetModel();
    m_fields = fields;
    m_columns = std::move(columns);
    m_order.clear();
    m_indexFieldNames.clear();
    m_rowCount = rows;
    m_active = true;
    endResetModel();
}

void TClientDataset::Close()
{
    if (!m_active)
        return;
    beginResetModel();
    m_fields.clear();
    m_columns.clear();
    m_order.clear();
    m_indexFieldNames.clear();
    m_rowCount = 0;
    m_active = false;
    endResetModel();
}

QVariant TClientDataset::Value(int row, int column) const
{
    return m_columns[size_t(column)].at(m_order.empty() ? row : m_order[size_t(row)]);
}

void TClientDataset::SetIndexFieldNames(const QString &names)
{
    if (names == m_indexFieldNames)
        return;
    beginResetModel();
    m_indexFieldNames = names;
    m_order.clear();
    QList<int> keys;
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const int column = FieldIndex(name.trimmed()); column >= 0)
            keys << column;
    if (!keys.isEmpty()) {
        m_order.resize(size_t(m_rowCount));
        for (int row = 0; row < m_rowCount; ++row)
            m_order[size_t(row)] = row;
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            for (int column : keys) {
                const Column &c = m_columns[size_t(column)];
                const auto order = QVariant::compare(c.at(a), c.at(b));
                if (order == QPartialOrdering::Less)
                    return true;
                if (order == QPartialOrdering::Greater)
                    return false;
            }
            return false;
        });
    }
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
    return Value(row, column);
}

int TClientDataset::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TClientDataset::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TClientDataset::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Value(index.row(), index.column());
}

QVariant TClientDataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_fields.size())
        return m_fields[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
