/*
 * Holds one table row in two parallel vectors: the values as loaded or last stored, and the values
 * as edited, both indexed by the upper-cased column list. A row is opened from a table's columns
 * or from a query's first row, edited through SetValue, checked against the stored row by
 * Conflicts, reconciled by Settle and written by Apply. Apply issues an INSERT, or an UPDATE of
 * only the changed columns keyed by the loaded key value. After a successful Apply the edited
 * values become the originals, so a second Apply with no new edits writes nothing.
 */
#include "framework/recordbuffer.h"

#include "core/apperror.h"
#include "data/data.h"
#include "data/sqlquery.h"

#include <QSqlRecord>

namespace {
// Byte arrays are decoded as UTF-8, so a text column read as bytes compares equal to the QString a
// control writes back; every other value passes through unchanged.
QVariant normalised(const QVariant &value)
{
    // Text blobs arrive as bytes.
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value;
}

bool same(const QVariant &a, const QVariant &b)
{
    // Null equals only null, so an empty string and a null value differ; between two non-null
    // values, QVariant's own equality decides.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}
} // namespace

TRecordBuffer::TRecordBuffer(QObject *parent) : QObject(parent) {}

int TRecordBuffer::index(const QString &field) const
{
    // Lookup ignores case because both open paths store the names upper-cased; the result is -1
    // for an unknown field.
    return int(m_fields.indexOf(field.toUpper()));
}

void TRecordBuffer::setFields(const QStringList &fields)
{
    m_fields = fields;
    // Both vectors always hold one slot per field, all null at first, so an index from index() is
    // valid in either.
    m_original.assign(size_t(fields.size()), QVariant());
    m_values = m_original;
    m_modified = false;
}

void TRecordBuffer::OpenEmpty(TdmData &data, const QString &table)
{
    const QSqlRecord record = data.Connection().record(table);
    // An empty record means the connection knows no such table, and that is raised as an error
    // rather than opening a buffer without fields.
    if (record.isEmpty())
        throw AppError(QStringLiteral("Table unknown\n%1").arg(table));
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i).toUpper();
    setFields(fields);
    // With the fields known but the state Inactive, values can be read and set, but Apply does
    // nothing until Append switches the state to Insert.
    m_state = State::Inactive;
}

bool TRecordBuffer::OpenRow(TdmData &data, const QString &sql)
{
    TSQLQuery query(data);
    query.SetSQL(sql);
    query.Open();
    const QSqlRecord record = query.query().record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i).toUpper();
    setFields(fields);
    // The column names are taken before the first fetch, so a statement that returns no row still
    // leaves the buffer with its fields.
    if (!query.Next()) {
        m_state = State::Inactive;
        return false;
    }
    for (int i = 0; i < fields.size(); ++i)
        m_original[size_t(i)] = normalised(query.query().value(i));
    m_values = m_original;
    // Edit makes Apply issue an UPDATE and makes Conflicts consult the stored row.
    m_state = State::Edit;
    emit rowLoaded();
    return true;
}

void TRecordBuffer::Append()
{
    // The fields of the last open are kept and every value is cleared, so each column set
    // afterwards counts as changed and goes into the INSERT.
    m_original.assign(m_fields.size(), QVariant());
    m_values = m_original;
    m_modified = false;
    m_state = State::Insert;
    emit rowLoaded();
}

void TRecordBuffer::Close()
{
    setFields({});
    m_state = State::Inactive;
}

QVariant TRecordBuffer::Value(const QString &field) const
{
    const int i = index(field);
    if (i < 0)
        throw AppError(QStringLiteral("Field '%1' not found").arg(field));
    return m_values[size_t(i)];
}

QVariant TRecordBuffer::OriginalValue(const QString &field) const
{
    const int i = index(field);
    if (i < 0)
        throw AppError(QStringLiteral("Field '%1' not found").arg(field));
    return m_original[size_t(i)];
}

void TRecordBuffer::SetValue(const QString &field, const QVariant &value)
{
    const int i = index(field);
    if (i < 0)
        throw AppError(QStringLiteral("Field '%1' not found").arg(field));
    // A write is skipped only when both value and type match; for example, a null QString written
    // over a null int still counts as a change.
    if (same(m_values[size_t(i)], value) && m_values[size_t(i)].typeId() == value.typeId())
        return;
    m_values[size_t(i)] = value;
    m_modified = true;
    // The signal carries the stored upper-case name, not the spelling the caller used.
    emit valueChanged(m_fields[i]);
}

QStringList TRecordBuffer::ChangedFields() const
{
    QStringList changed;
    // Columns are compared with the originals rather than tracked per write, so a column set back
    // to its loaded value drops out here, although Modified stays true.
    for (int i = 0; i < m_fields.size(); ++i)
        if (!same(m_values[size_t(i)], m_original[size_t(i)]))
            changed << m_fields[i];
    return changed;
}

QList<TRecordBuffer::Conflict> TRecordBuffer::Conflicts(TdmData &data, const QString &table,
                                                       const QString &keyField) const
{
    const QStringList changed = ChangedFields();
    // A new row has nothing stored to compare with, and without changes nothing can conflict.
    if (changed.isEmpty() || m_state != State::Edit)
        return {};
    TSQLQuery query(data);
    // Only the changed columns are read back, in ChangedFields order, so result column i belongs
    // to changed[i].
    query.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ORIGINAL_KEY")
                     .arg(changed.join(QStringLiteral(", ")), table, keyField));
    // The key is bound from the originals, so even an edit of the key column finds the row as it
    // was loaded.
    query.ParamByName(QStringLiteral("ORIGINAL_KEY"), m_original[size_t(index(keyField))]);
    query.Open();
    // A row that has vanished gives no conflicts; Apply then reports it as deleted.
    if (!query.Next())
        return {};
    QList<Conflict> conflicts;
    for (int i = 0; i < changed.size(); ++i) {
        const size_t field = size_t(index(changed[i]));
        const QVariant stored = normalised(query.query().value(i));
        // The stored value must differ from both sides: equal to the loaded value means nobody
        // else touched it, equal to mine means both made the same change. With loaded 10 and mine
        // 12, a stored 15 conflicts and a stored 12 does not.
        if (!same(stored, m_original[field]) && !same(stored, m_values[field]))
            conflicts.append({changed[i], m_values[field], stored});
    }
    return conflicts;
}

void TRecordBuffer::Settle(const Conflict &conflict, bool keepMine)
{
    const int i = index(conflict.field);
    if (i < 0)
        return;
    // Once the original is their value, keeping mine leaves the column changed, so Apply writes
    // it; otherwise SetValue makes the value equal to the original, and the column drops out of
    // ChangedFields.
    m_original[size_t(i)] = conflict.theirs;
    if (!keepMine)
        SetValue(conflict.field, conflict.theirs);
}

void TRecordBuffer::Apply(TdmData &data, const QString &table, const QString &keyField)
{
    const QStringList changed = ChangedFields();
    if (changed.isEmpty() || m_state == State::Inactive)
        return;
    QVariantMap values;
    for (const QString &field : changed)
        values.insert(field, Value(field));
    if (m_state == State::Insert) {
        InsertRow(data, table, values);
    } else {
        QStringList assignments;
        for (const QString &field : changed)
            assignments << field + QStringLiteral(" = :") + field;
        // The WHERE clause binds the loaded key, so changing the key column updates the row the
        // buffer was loaded from.
        values.insert(QStringLiteral("ORIGINAL_KEY"), m_original[size_t(index(keyField))]);
        // stored is the number of rows the UPDATE affected; zero means no row matched the loaded
        // key.
        const int stored =
            ExecuteStatement(data,
                             QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :ORIGINAL_KEY")
                                 .arg(table, assignments.join(QStringLiteral(", ")), keyField),
                             values);
        // Someone else (another machine on the same database) deleted the
        // row after it was loaded; nothing was stored.
        if (stored == 0)
            throw AppError(DeletedMeanwhileText);
    }
    // What is stored now is what the row was loaded with.
    m_original = m_values;
    m_modified = false;
    // A new row switches to Edit, so the next Apply updates it by the key value this buffer holds
    // instead of inserting it again.
    if (m_state == State::Insert)
        m_state = State::Edit;
}
