#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <vector>

class QAbstractItemModel;

// The rows a report walks, in the order it prints them. Columns are numbered
// in the order of FieldNames().
class TReportDataSource
{
public:
    virtual ~TReportDataSource() = default;

    virtual int RecordCount() const = 0;
    virtual QStringList FieldNames() const = 0;
    virtual QVariant Value(int row, int field) const = 0;
    // True once the rows changed since the source was made: a report laid
    // out while the program runs on must not mix the old rows and the new.
    virtual bool Changed() const { return false; }
};

// Rows held by the source itself.
class TMemoryDataSource : public TReportDataSource
{
public:
    explicit TMemoryDataSource(const QStringList &fieldNames) : m_fieldNames(fieldNames) {}

    void AddRow(const QVariantList &values) { m_rows.push_back(values); }

    int RecordCount() const override { return int(m_rows.size()); }
    QStringList FieldNames() const override { return m_fieldNames; }
    QVariant Value(int row, int field) const override { return m_rows[size_t(row)].value(field); }

private:
    QStringList m_fieldNames;
    std::vector<QVariantList> m_rows;
};

// The rows of a table model: the horizontal header's display texts name the
// columns, and values are read with the edit role. A sort proxy in front of
// the model gives the report its own order.
class TModelDataSource : public TReportDataSource
{
public:
    explicit TModelDataSource(const QAbstractItemModel &model);
    ~TModelDataSource() override;
    TModelDataSource(const TModelDataSource &) = delete;
    TModelDataSource &operator=(const TModelDataSource &) = delete;

    int RecordCount() const override;
    QStringList FieldNames() const override;
    QVariant Value(int row, int field) const override;
    bool Changed() const override { return m_changed; }

private:
    const QAbstractItemModel &m_model;
    std::vector<QMetaObject::Connection> m_connections;
    bool m_changed = false;
};
