#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <vector>

class TdmData;

// What a save says when the edited row is no longer in the table.
inline const QString DeletedMeanwhileText = QStringLiteral(
    "This record was deleted by someone else after you opened it, so your changes "
    "could not be saved.\nCancel closes the dialog; copy anything you want to keep first.");

// One row of one table held in memory while a dialog edits it: it knows the
// values it was loaded with and which columns changed. Applying writes the
// new row (INSERT) or only the changed columns (UPDATE), with bound values.
class TRecordBuffer : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Insert, Edit };

    explicit TRecordBuffer(QObject *parent = nullptr);

    // Takes the table's columns without reading any row.
    void OpenEmpty(TdmData &data, const QString &table);
    // Loads the first row the statement returns; false when there is none.
    bool OpenRow(TdmData &data, const QString &sql);
    void Append(); // a new row, every column empty
    void Close();

    State state() const { return m_state; }
    QStringList FieldNames() const { return m_fields; }
    bool HasField(const QString &field) const { return index(field) >= 0; }
    QVariant Value(const QString &field) const;
    // The value as the row was loaded (or last stored).
    QVariant OriginalValue(const QString &field) const;
    // Writes a value by code; the field counts as changed when it differs.
    void SetValue(const QString &field, const QVariant &value);
    bool Modified() const { return m_modified; }
    QStringList ChangedFields() const; // columns whose value differs from the loaded one

    // A column this edit changed that someone else (another machine on the
    // same database) changed too, to another value, after the row was loaded
    // or last stored.
    struct Conflict
    {
        QString field;
        QVariant mine;
        QVariant theirs; // as the table holds it now
    };
    // Reads the stored row by its loaded key; none for a new row or a row
    // that is gone. Throws the database's error.
    QList<Conflict> Conflicts(TdmData &data, const QString &table, const QString &keyField) const;
    // Settles a conflict: the other value becomes the one this edit started
    // from, so that Apply writes this edit's value only when it is kept;
    // otherwise the column takes the other value.
    void Settle(const Conflict &conflict, bool keepMine);

    // Writes the row to the table: the whole new row, or the changed columns of
    // the edited row found by its loaded key. Throws the database's error, or
    // DeletedMeanwhileText when the edited row is gone. Columns another user
    // changed meanwhile keep their values unless this edit changed them too.
    void Apply(TdmData &data, const QString &table, const QString &keyField);

signals:
    void rowLoaded();
    void valueChanged(const QString &field);

private:
    int index(const QString &field) const;
    void setFields(const QStringList &fields);

    QStringList m_fields;
    std::vector<QVariant> m_original;
    std::vector<QVariant> m_values;
    State m_state = State::Inactive;
    bool m_modified = false;
};
