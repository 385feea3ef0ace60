#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A read-only edit with a button captioned "..." beside it: only the button
// (which opens a picker) fills the edit. Both are tab stops; F4 or Alt+Down
// on either opens the picker as the button does.
class TEditButton : public QWidget
{
    Q_OBJECT
public:
    // buttonName names the button for assistive tools ("Choose client").
    TEditButton(const QString &buttonName, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void clear();

    QLineEdit *Edit() const { return m_edit; }
    QToolButton *Button() const { return m_button; }

signals:
    void buttonClicked();

protected:
    // The edit takes its name from the label that names this control.
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    QToolButton *m_button;
};
