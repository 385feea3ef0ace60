#pragma once

#include <QLineEdit>
#include <QTime>

// A box for a time of day or a duration below a day, typed as hours and
// minutes (02:30, 2:30 or 230) or stepped a minute at a time with Up and
// Down. A text that is no time stays as typed and is named as an error
// (Problem); the value keeps the last time the box understood.
class TTimeEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TTimeEdit(const QString &format, QWidget *parent = nullptr);

    QTime time() const { return m_time; }
    void setTime(const QTime &time); // shows it and tells timeChanged when it differs
    bool IsValid() const;
    // The error for a text that is no time, naming the field; empty otherwise.
    QString Problem(const QString &fieldName) const;

signals:
    void timeChanged(const QTime &time);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void typed(const QString &text);

    QString m_format;
    QTime m_time{0, 0};
};
