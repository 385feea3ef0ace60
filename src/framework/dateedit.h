#pragma once

#include <QDate>
#include <QLineEdit>

class Clock;
class QCalendarWidget;
class QFrame;
class TDataSource;

// A date box that may be empty, with a pop-up calendar (F4, Alt+Down or its
// button). The user types the date as the box shows it (the locale's short
// date format), or as ISO 2026-12-12; the box keeps any other text as typed
// and names it as an error (Problem) instead of dropping it. The calendar
// opens on the typed date, or on today by the clock.
class TDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDateEdit(QWidget *parent = nullptr);

    bool IsEmpty() const;        // nothing but blanks typed
    QDate Date() const;          // invalid while empty or not a date
    void SetDate(const QDate &date); // an invalid date (or the origin) empties the box
    double Value() const;        // days since 30 December 1899; 0 while empty or not a date
    void Clear();
    // The error for a text that is not a date, naming the field; empty otherwise.
    QString Problem(const QString &fieldName) const;
    QString DisplayFormat() const;

    // Binds the box to a date column: a stored 0 (the origin day) or null
    // shows empty, and empty is written back as the origin day.
    void SetDataBinding(TDataSource *source, const QString &field);
    // Where the calendar learns today's date.
    void SetClock(const Clock *clock) { m_clock = clock; }

    QCalendarWidget *calendarWidget() const { return m_calendar; }
    void ShowCalendar();

signals:
    void edited(); // the user changed the date

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void chooseFromCalendar(const QDate &date);

    const Clock *m_clock = nullptr;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
};

// Both boxes hold a date and the second is earlier than the first.
bool DatesReversed(const TDateEdit *from, const TDateEdit *to);
