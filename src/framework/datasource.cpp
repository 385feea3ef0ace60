/*
 * Connects editing widgets to named fields of a TRecordBuffer. Each binding is a Link owned by
 * this object, holding show and read functions and a modified flag. The buffer's rowLoaded signal
 * refreshes every link and clears its flag, and valueChanged refreshes links to that one field.
 * User edits set the flag through the function BindCustom returns. PostLinks then writes back only
 * the flagged links.
 */
#include "framework/datasource.h"

#include "core/typedentry.h"
#include "framework/editoptions.h"
#include "framework/recordbuffer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

TDataSource::TDataSource(TRecordBuffer &buffer, QObject *parent)
    : QObject(parent), m_buffer(buffer)
{
    connect(&buffer, &TRecordBuffer::rowLoaded, this, &TDataSource::showAll);
    connect(&buffer, &TRecordBuffer::valueChanged, this, &TDataSource::showField);
}

std::function<void()> TDataSource::BindCustom(QWidget *control, const QString &field,
                                              std::function<void(const QVariant &)> show,
                                              std::function<QVariant()> read)
{
    // Field names are stored upper-cased. showField compares exactly, so it matches a signalled
    // name only when that name is upper case too.
    auto link = std::make_unique<Link>(Link{control, field.toUpper(), std::move(show),
                                            std::move(read)});
    // Each Link sits behind a unique_ptr, so this pointer stays valid when the vector grows. The
    // returned function relies on that for as long as this object lives.
    Link *raw = link.get();
    m_links.push_back(std::move(link));
    // A control bound after the row was loaded shows its value at once rather than waiting for the
    // next rowLoaded.
    if (m_buffer.HasField(raw->field))
        showLink(*raw);
    return [raw] { raw->modified = true; };
}

void TDataSource::Bind(QLineEdit *edit, const QString &field)
{
    const auto changed = BindCustom(
        edit, field, [edit](const QVariant &v) { edit->setText(v.toString()); },
        [edit] { return QVariant(TypedEntry::OneLine(edit->text())); });
    OneLineField(edit);
    // textEdited fires only for user typing, not for setText, so showing a value does not mark the
    // link.
    connect(edit, &QLineEdit::textEdited, this, changed);
}

void TDataSource::Bind(QPlainTextEdit *edit, const QString &field)
{
    const auto changed = BindCustom(
        edit, field, [edit](const QVariant &v) { edit->setPlainText(v.toString()); },
        [edit] { return QVariant(edit->toPlainText()); });
    // textChanged also fires for setPlainText; showLink blocks the editor's signals while it shows
    // a value, so only user edits mark the link.
    connect(edit, &QPlainTextEdit::textChanged, this, changed);
}

void TDataSource::Bind(QCheckBox *box, const QString &field, const QString &checked,
                       const QString &unchecked)
{
    const auto changed = BindCustom(
        box, field, [box, checked](const QVariant &v) { box->setChecked(v.toString() == checked); },
        [box, checked, unchecked] { return QVariant(box->isChecked() ? checked : unchecked); });
    // clicked fires only on user action, not on setChecked.
    connect(box, &QCheckBox::clicked, this, changed);
}

void TDataSource::LimitTextLengths(TdmData &data, const QString &table)
{
    for (const auto &link : m_links)
        if (auto *edit = qobject_cast<QLineEdit *>(link->control))
            LimitToColumn(edit, data, table, link->field);
}

QList<QPair<QWidget *, QString>> TDataSource::Bindings() const
{
    QList<QPair<QWidget *, QString>> bindings;
    for (const auto &link : m_links)
        bindings.append({link->control, link->field});
    return bindings;
}

bool TDataSource::AnyModified() const
{
    for (const auto &link : m_links)
        if (link->modified)
            return true;
    return false;
}

void TDataSource::PostLinks()
{
    for (const auto &link : m_links)
        if (link->modified)
            m_buffer.SetValue(link->field, link->read());
}

void TDataSource::showLink(Link &link)
{
    // Showing a value is not a change by the user.
    const QSignalBlocker blocker(link.control);
    link.show(m_buffer.Value(link.field));
}

void TDataSource::showAll()
{
    for (const auto &link : m_links) {
        // Cleared even for a field the buffer lacks, so a new row starts with no link modified.
        link->modified = false;
        if (m_buffer.HasField(link->field))
            showLink(*link);
    }
}

void TDataSource::showField(const QString &field)
{
    for (const auto &link : m_links)
        if (link->field == field)
            showLink(*link);
}
