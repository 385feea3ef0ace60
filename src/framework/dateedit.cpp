/*
 * Extends QLineEdit into a date entry that keeps free text and parses it on demand with the
 * locale's short date format. A popup frame holds a QCalendarWidget; choosing a day fills the box
 * and emits edited. Edits by the user also emit edited, and that signal marks a TDataSource
 * binding as modified. Dates on or before DateTimeValue::origin count as no date.
 */
#include "framework/dateedit.h"

#include "core/clock.h"
#include "core/datetimevalue.h"
#include "core/localeformats.h"
#include "core/typedentry.h"
#include "framework/datasource.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TDateEdit::TDateEdit(QWidget *parent)
    : QLineEdit(parent), m_popup(new QFrame(this, Qt::Popup)), m_calendar(new QCalendarWidget(m_popup))
{
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_calendar);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    // activated covers Enter and double-click, and clicked a single click, so either closes the
    // popup.
    connect(m_calendar, &QCalendarWidget::activated, this, &TDateEdit::chooseFromCalendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, &TDateEdit::chooseFromCalendar);
    QAction *open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("CalendarAction"));
    open->setText(QStringLiteral("Calendar"));
    open->setToolTip(QStringLiteral("Choose the date from a calendar (F4)."));
    // The tool buttons QLineEdit made for its actions get a fixed name and the action's text as
    // accessible name.
    for (QToolButton *button : findChildren<QToolButton *>()) {
        button->setObjectName(QStringLiteral("CalendarButton"));
        button->setAccessibleName(open->text());
    }
    connect(open, &QAction::triggered, this, &TDateEdit::ShowCalendar);
    // textEdited fires only for typing, so SetDate never emits edited.
    connect(this, &QLineEdit::textEdited, this, &TDateEdit::edited);
}

QString TDateEdit::DisplayFormat() const
{
    return LocaleFormats::shortDateFormat();
}

bool TDateEdit::IsEmpty() const
{
    return text().trimmed().isEmpty();
}

QDate TDateEdit::Date() const
{
    const QDate date = TypedEntry::ParseDate(text(), DisplayFormat());
    // A parsed date on or before the origin, or text that does not parse, gives an invalid QDate.
    return date.isValid() && date > DateTimeValue::origin() ? date : QDate();
}

void TDateEdit::SetDate(const QDate &value)
{
    const bool none = !value.isValid() || value <= DateTimeValue::origin();
    setText(none ? QString() : QLocale().toString(value, DisplayFormat()));
}

double TDateEdit::Value() const
{
    const QDate date = Date();
    return date.isValid() ? DateTimeValue::fromDate(date) : 0.0;
}

void TDateEdit::Clear()
{
    clear();
}

QString TDateEdit::Problem(const QString &fieldName) const
{
    // Empty text is not an error; only non-blank text that does not parse is.
    if (IsEmpty() || Date().isValid())
        return {};
    return QStringLiteral("%1: \"%2\" is not a date. Type it as %3.")
        .arg(fieldName, text().trimmed(), QLocale().toString(QDate(2026, 12, 31), DisplayFormat()));
}

void TDateEdit::SetDataBinding(TDataSource *source, const QString &field)
{
    const auto changed = source->BindCustom(
        this, field, [this](const QVariant &v) { SetDate(v.toDate()); },
        [this] { return QVariant(Date().isValid() ? Date() : DateTimeValue::origin()); });
    connect(this, &TDateEdit::edited, this, changed);
}

void TDateEdit::ShowCalendar()
{
    QDate date = Date();
    // An unset or unreadable date opens the calendar on today, taken from the injected clock when
    // there is one.
    if (!date.isValid())
        date = m_clock ? m_clock->now().date() : QDate::currentDate();
    m_calendar->setSelectedDate(date);
    m_calendar->setCurrentPage(date.year(), date.month());
    m_popup->adjustSize();
    // The popup is placed just below the box, aligned with its left edge.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus();
}

void TDateEdit::chooseFromCalendar(const QDate &date)
{
    m_popup->hide();
    SetDate(date);
    setFocus();
    // Emitted by hand because SetDate uses setText, which does not emit textEdited.
    emit edited();
}

void TDateEdit::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be exactly Alt, so Shift+Alt+Down goes to the line edit.
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    if (event->key() == Qt::Key_F4 || altDown) {
        ShowCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDateEdit::focusOutEvent(QFocusEvent *event)
{
    // A date the box understood is shown as the box shows dates.
    if (const QDate date = Date(); date.isValid() && !m_popup->isVisible())
        SetDate(date);
    QLineEdit::focusOutEvent(event);
}

bool DatesReversed(const TDateEdit *from, const TDateEdit *to)
{
    // Equal dates are not reversed, and an empty or unreadable box never reports reversal.
    return from->Date().isValid() && to->Date().isValid() && to->Date() < from->Date();
}
