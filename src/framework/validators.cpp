/*
 * Two classes work together here. TErrorProvider puts an error icon label beside a control inside
 * the control's parent, keeps the pairs of control and icon, and keeps each icon in line by
 * filtering the control's move and resize events. TValidators holds an ordered list of checks;
 * Validate marks every failing control through its provider, and while the user edits, it removes
 * the mark of any control whose checks all pass again. A check either returns a boolean and shows
 * a fixed message, or builds its own message, where empty means valid.
 */
#include "framework/validators.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>

void TErrorProvider::SetError(QWidget *control, const QString &message)
{
    // Without a parent widget there is nowhere to put the icon, so the error is not shown.
    if (!control || !control->parentWidget())
        return;
    QLabel *icon = IconFor(control);
    // A control that is already marked reuses its icon, so calling SetError again only changes the
    // message.
    if (!icon) {
        icon = new QLabel(control->parentWidget());
        icon->setObjectName(control->objectName() + QStringLiteral("ErrorIcon"));
        const int size = 16;
        icon->setPixmap(QApplication::style()
                            ->standardIcon(QStyle::SP_MessageBoxCritical)
                            .pixmap(size, size));
        icon->setFixedSize(size, size);
        m_icons.append({control, icon});
    }
    icon->setToolTip(message);
    icon->setAccessibleName(message.isEmpty() ? QStringLiteral("Error") : message);
    place(icon, control);
    icon->show();
    icon->raise();
    // The filter stays after the error is cleared; eventFilter then finds no icon for the control
    // and does nothing.
    control->installEventFilter(this);
}

void TErrorProvider::place(QLabel *icon, const QWidget *control)
{
    const QRect g = control->geometry();
    // The icon goes four pixels to the right of the control, centred vertically, in the parent's
    // coordinates; for a control at y 10 that is 24 high, the 16-pixel icon's top lands at 14.
    icon->move(g.right() + 4, g.top() + (g.height() - icon->height()) / 2);
}

bool TErrorProvider::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        if (auto *control = qobject_cast<QWidget *>(watched))
            if (QLabel *icon = IconFor(control))
                place(icon, control);
    return QObject::eventFilter(watched, event);
}

QLabel *TErrorProvider::IconFor(QWidget *control) const
{
    for (const auto &pair : m_icons)
        if (pair.first == control)
            return pair.second;
    return nullptr;
}

void TErrorProvider::ClearErrors()
{
    // An icon already destroyed along with its parent reads as null through QPointer, and deleting
    // null does nothing.
    for (const auto &pair : m_icons)
        delete pair.second;
    m_icons.clear();
}

void TErrorProvider::ClearError(QWidget *control)
{
    for (qsizetype i = 0; i < m_icons.size(); ++i)
        if (m_icons[i].first == control) {
            delete m_icons[i].second;
            m_icons.removeAt(i);
            return;
        }
}

QList<QWidget *> TErrorProvider::MarkedControls() const
{
    QList<QWidget *> controls;
    for (const auto &pair : m_icons)
        if (pair.first)
            controls << pair.first;
    return controls;
}

TValidator RequiredFieldValidator(QWidget *control, const QString &message)
{
    // A control of any other type always passes.
    return {control, message, [control] {
                // Blanks alone are no text.
                if (auto *edit = qobject_cast<QLineEdit *>(control))
                    return !edit->text().trimmed().isEmpty();
                if (auto *combo = qobject_cast<QComboBox *>(control))
                    return !combo->currentText().trimmed().isEmpty();
                if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
                    return !spin->text().trimmed().isEmpty();
                return true;
            }};
}

TValidator CustomValidator(QWidget *control, std::function<QString()> problem, QWidget *focus)
{
    // isValid stays empty; because problem is set, Validate and recheck call problem instead.
    TValidator validator{control, QString(), {}, focus};
    validator.problem = std::move(problem);
    return validator;
}

TValidators::TValidators(QObject *parent)
    : QObject(parent), m_errorProvider(new TErrorProvider(this))
{
}

void TValidators::Add(const TValidator &validator)
{
    m_validators.append(validator);
    watch(validator.control);
}

void TValidators::watch(QWidget *control)
{
    if (!control)
        return;
    // A control that none of the first three branches handles is watched through its first child
    // line edit, if it has one; an editable combo is caught by its own branch before that
    // fallback.
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        connect(combo, &QComboBox::currentIndexChanged, this, &TValidators::recheck);
        connect(combo, &QComboBox::editTextChanged, this, &TValidators::recheck);
    } else if (auto *notes = qobject_cast<QPlainTextEdit *>(control)) {
        connect(notes, &QPlainTextEdit::textChanged, this, &TValidators::recheck);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        connect(edit, &QLineEdit::textChanged, this, &TValidators::recheck);
    } else if (auto *inner = control->findChild<QLineEdit *>()) {
        // A control made of parts (an edit with a button) changes in its edit.
        connect(inner, &QLineEdit::textChanged, this, &TValidators::recheck);
    }
}

void TValidators::recheck()
{
    // Only marks already shown go; none is added while the user types.
    for (QWidget *control : m_errorProvider->MarkedControls()) {
        bool passes = true;
        for (const TValidator &v : m_validators)
            if (v.control == control && (v.problem ? !v.problem().isEmpty() : !v.isValid()))
                passes = false;
        if (passes)
            m_errorProvider->ClearError(control);
    }
}

bool TValidators::Validate()
{
    // Messages are reset on each run, but marks from earlier runs stay until they are cleared or
    // rechecked away.
    m_errors.clear();
    bool valid = true;
    for (const TValidator &v : m_validators) {
        // For a problem check, its text is both the failure test and the message; a fixed check
        // shows its stored message.
        const QString message = v.problem ? v.problem() : v.message;
        const bool failed = v.problem ? !message.isEmpty() : !v.isValid();
        if (!failed)
            continue;
        valid = false;
        // A failure without text still gets a mark but adds nothing to ErrorMessages.
        if (!message.isEmpty())
            m_errors << message;
        m_errorProvider->SetError(v.control, message);
        if (v.focus)
            v.focus->setFocus();
    }
    return valid;
}

void TValidators::ClearErrors()
{
    m_errorProvider->ClearErrors();
    m_errors.clear();
}
