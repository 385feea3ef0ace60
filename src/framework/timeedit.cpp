/*
 * Keeps a QTime apart from the line edit's text. Typing updates the time only when the text
 * parses; setTime and leaving the box rewrite the text in the locale format; Up and Down step the
 * time by one minute. timeChanged fires only when the stored time actually changes.
 */
#include "framework/timeedit.h"

#include "core/typedentry.h"

#include <QKeyEvent>
#include <QLocale>

TTimeEdit::TTimeEdit(const QString &format, QWidget *parent) : QLineEdit(parent), m_format(format)
{
    setText(QLocale().toString(m_time, m_format));
    connect(this, &QLineEdit::textEdited, this, &TTimeEdit::typed);
}

void TTimeEdit::setTime(const QTime &time)
{
    // An invalid time is shown and stored as midnight, so the box never holds an invalid value.
    const QTime value = time.isValid() ? time : QTime(0, 0);
    setText(QLocale().toString(value, m_format));
    // The text is rewritten even when the value is equal, which replaces any typing that did not
    // parse.
    if (value == m_time)
        return;
    m_time = value;
    emit timeChanged(m_time);
}

bool TTimeEdit::IsValid() const
{
    // The text shown for a value with seconds reads back without them.
    return text() == QLocale().toString(m_time, m_format)
           || TypedEntry::ParseTime(text(), m_format).isValid();
}

QString TTimeEdit::Problem(const QString &fieldName) const
{
    if (IsValid())
        return {};
    if (text().trimmed().isEmpty())
        return QStringLiteral("%1 must be specified.").arg(fieldName);
    return QStringLiteral("%1: \"%2\" is not a time. Type hours and minutes, such as %3.")
        .arg(fieldName, text().trimmed(), QLocale().toString(QTime(2, 30), m_format));
}

void TTimeEdit::typed(const QString &text)
{
    const QTime value = TypedEntry::ParseTime(text, m_format);
    // Text that does not parse leaves the last understood time in place, so time() can differ from
    // the shown text until Problem reports it.
    if (!value.isValid() || value == m_time)
        return;
    m_time = value;
    emit timeChanged(m_time);
}

void TTimeEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && IsValid()) {
        // Seconds are dropped before the step, and QTime wraps around, so Up from 23:59 gives
        // 00:00.
        setTime(QTime(m_time.hour(), m_time.minute()).addSecs(event->key() == Qt::Key_Up ? 60 : -60));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TTimeEdit::focusOutEvent(QFocusEvent *event)
{
    // A valid entry such as 230 is replaced by its formatted form; an invalid one stays as typed
    // so the user can correct it.
    if (IsValid())
        setText(QLocale().toString(m_time, m_format));
    QLineEdit::focusOutEvent(event);
}
