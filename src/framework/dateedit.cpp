#include "framework/dateedit.h"

#include "core/datetimevalue.h"
#include "core/localeformats.h"
#include "framework/datasource.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

TDateEdit::TDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(LocaleFormats::shortDateFormat());
    // The origin day stands for "no date" and shows as a blank box.
    setMinimumDate(DateTimeValue::origin());
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
    calendarWidget()->installEventFilter(this);
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (hasFocus() || calendarWidget()->isVisible())
            emit edited();
    });
}

bool TDateEdit::IsEmpty() const
{
    return date() == minimumDate();
}

QDate TDateEdit::Date() const
{
    return IsEmpty() ? QDate() : date();
}

void TDateEdit::SetDate(const QDate &value)
{
    setDate(value.isValid() && value > minimumDate() ? value : minimumDate());
}

double TDateEdit::Value() const
{
    return IsEmpty() ? 0.0 : DateTimeValue::fromDate(date());
}

void TDateEdit::Clear()
{
    setDate(minimumDate());
}

void TDateEdit::SetDataBinding(TDataSource *source, const QString &field)
{
    const auto changed = source->BindCustom(
        this, field, [this](const QVariant &v) { SetDate(v.toDate()); },
        [this] { return QVariant(IsEmpty() ? DateTimeValue::origin() : date()); });
    connect(this, &TDateEdit::edited, this, changed);
}

void TDateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool wholeText = lineEdit()->selectedText() == lineEdit()->text();
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && wholeText) {
        Clear();
        emit edited();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool TDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // An empty box's calendar opens on today's month, not on 1899.
    if (watched == calendarWidget() && event->type() == QEvent::Show && IsEmpty())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    return QDateEdit::eventFilter(watched, event);
}
