/*
 * Presents a client dataset as a table of chosen columns. Each column names a field, which
 * mapFields resolves to a dataset column index; data then reads the value at that row and index
 * and formats it. The model forwards the dataset's reset and row-insertion signals, so views
 * follow the dataset without keeping their own copy of the rows. Any change to the columns resets
 * the model and maps the fields again.
 */
#include "framework/listgridmodel.h"

#include "core/durationformats.h"
#include "core/localeformats.h"
#include "data/clientdataset.h"

#include <QDateTime>
#include <QLocale>

TListGridModel::TListGridModel(TClientDataset *dataset, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    // The dataset's reset is passed on as this model's reset, with the field map rebuilt before it
    // ends, so the map matches the dataset's fields after the reset.
    connect(dataset, &QAbstractItemModel::modelAboutToBeReset, this,
            &TListGridModel::beginResetModel);
    connect(dataset, &QAbstractItemModel::modelReset, this, [this] {
        mapFields();
        endResetModel();
    });
    // Rows that arrive after the first ones are added at the end.
    connect(dataset, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
    connect(dataset, &QAbstractItemModel::rowsInserted, this, &TListGridModel::endInsertRows);
}

void TListGridModel::ClearColumns()
{
    beginResetModel();
    m_columns.clear();
    mapFields();
    endResetModel();
}

void TListGridModel::AddColumn(const QString &field, const QString &title, DisplayFunction display)
{
    beginResetModel();
    // Field names are stored upper case, so the lookup uses the upper-case form whatever case the
    // caller gives.
    m_columns.append({field.toUpper(), title, std::move(display)});
    mapFields();
    endResetModel();
}

void TListGridModel::mapFields()
{
    // Rebuilt from scratch; m_fieldIndex holds one entry per column, in column order, and data
    // relies on that.
    m_fieldIndex.clear();
    for (const Column &c : m_columns)
        m_fieldIndex << m_dataset->FieldIndex(c.field);
}

QString TListGridModel::DisplayText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(LocaleFormats::shortDateFormat());
    case QMetaType::QTime:
        // An empty LongDurationFormat falls back to hours, minutes and seconds, e.g. 01:05:09.
        return value.toTime().toString(LongDurationFormat.isEmpty() ? QStringLiteral("hh:mm:ss")
                                                                    : LongDurationFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.date().toString(LocaleFormats::shortDateFormat()) + QLatin1Char(' ')
               + dt.time().toString(LocaleFormats::longTimeFormat());
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Example: 3.14159 shows as 3.14, and 1234.5 shows as 1,234.50 in an English locale.
        return QLocale().toString(value.toDouble(), 'f', 2);
    default:
        return value.toString();
    }
}

int TListGridModel::rowCount(const QModelIndex &parent) const
{
    // There are no rows while the dataset is inactive, so a view never asks for values from it.
    return parent.isValid() || !m_dataset->Active() ? 0 : m_dataset->RecordCount();
}

int TListGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TListGridModel::data(const QModelIndex &index, int role) const
{
    // A column index beyond the field map gives no value.
    if (!index.isValid() || index.column() >= m_fieldIndex.size())
        return {};
    const int field = m_fieldIndex[index.column()];
    // -1 marks a field the dataset does not have, so its cells stay empty.
    if (field < 0)
        return {};
    const QVariant value = m_dataset->Value(index.row(), field);
    if (role == Qt::DisplayRole) {
        const DisplayFunction &display = m_columns[index.column()].display;
        // A column's own display function takes precedence over the general formatting.
        return display ? display(value) : DisplayText(value);
    }
    if (role == Qt::EditRole)
        return value;
    if (role == Qt::TextAlignmentRole) {
        const int type = value.typeId();
        // Only these three types are right-aligned; Float and unsigned values keep the default
        // alignment.
        if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TListGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns[section].title;
    // Returning an empty value for rows hides the row numbers a vertical header shows by default.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QVariant();
    return QAbstractTableModel::headerData(section, orientation, role);
}
