#pragma once

#include <QDateEdit>

class TDataSource;

// A date box with a pop-up calendar that may be empty: empty is the value 0
// (no date), shown as a blank box. Dates show in the locale's short date
// format; the pop-up opens on the current month while the box is empty.
// Delete or Backspace with the whole text selected empties it.
class TDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit TDateEdit(QWidget *parent = nullptr);

    bool IsEmpty() const;
    QDate Date() const;          // invalid while empty
    void SetDate(const QDate &date); // an invalid date (or the origin) empties the box
    double Value() const;        // days since 30 December 1899; 0 while empty
    void Clear();

    // Binds the box to a date column: a stored 0 (the origin day) or null
    // shows empty, and empty is written back as the origin day.
    void SetDataBinding(TDataSource *source, const QString &field);

signals:
    void edited(); // the user changed the date

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
