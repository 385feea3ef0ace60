#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QWidget;

// Puts an error icon beside a control, with the message as its tool tip.
class TErrorProvider : public QObject
{
    Q_OBJECT
public:
    explicit TErrorProvider(QObject *parent = nullptr) : QObject(parent) {}
    void SetError(QWidget *control, const QString &message);
    void ClearErrors();
    void ClearError(QWidget *control);
    QList<QWidget *> MarkedControls() const;
    // The icon beside a control, or nullptr when it has none.
    QLabel *IconFor(QWidget *control) const;

protected:
    // The icon follows its control when a layout moves or resizes it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void place(QLabel *icon, const QWidget *control);

    QList<QPair<QPointer<QWidget>, QPointer<QLabel>>> m_icons;
};

// A check on one control with the message shown when it fails (a check may
// carry none: its mark then shows no text). When focus is set, a failure
// moves the keyboard focus there. A check whose message depends on what is
// wrong names the problem itself instead (problem: empty text when valid).
struct TValidator
{
    QWidget *control;
    QString message;
    std::function<bool()> isValid;
    QWidget *focus = nullptr;
    std::function<QString()> problem = {};
};

// A check that names its own problem; empty text when the control is valid.
TValidator CustomValidator(QWidget *control, std::function<QString()> problem,
                           QWidget *focus = nullptr);

// A required field: the control's text must not be empty.
TValidator RequiredFieldValidator(QWidget *control, const QString &message);

// The validators of a dialog or search box, run in order.
class TValidators : public QObject
{
    Q_OBJECT
public:
    explicit TValidators(QObject *parent = nullptr);

    // The control's changes are watched: a mark goes away as soon as every
    // check on its control passes again.
    void Add(const TValidator &validator);
    bool IsEmpty() const { return m_validators.isEmpty(); }
    // Runs every validator, marks the failed controls (the last failure with
    // a focus target takes the focus); true when all passed.
    bool Validate();
    QStringList ErrorMessages() const { return m_errors; } // of the last run, in order
    void ClearErrors();
    TErrorProvider *ErrorProvider() const { return m_errorProvider; }

private:
    void watch(QWidget *control);
    void recheck();

    QList<TValidator> m_validators;
    QStringList m_errors;
    TErrorProvider *m_errorProvider;
};
