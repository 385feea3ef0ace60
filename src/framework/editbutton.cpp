/*
 * A read-only line edit with a "..." tool button; a click, or F4 or Alt+Down in either child,
 * emits buttonClicked so the owner can open a picker. This object filters both children's events,
 * so the shortcut works wherever the focus is. Focus given to the widget goes to the edit. When
 * the widget is shown and the edit has no accessible name, the edit takes one from a label whose
 * buddy is this widget or the edit.
 */
#include "framework/editbutton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TEditButton::TEditButton(const QString &buttonName, QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    m_edit->setReadOnly(true);
    m_edit->installEventFilter(this);
    m_button->installEventFilter(this);
    m_button->setText(QStringLiteral("..."));
    m_button->setToolTip(buttonName);
    m_button->setAccessibleName(buttonName);
    m_button->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &TEditButton::buttonClicked);
}

QString TEditButton::text() const
{
    return m_edit->text();
}

void TEditButton::setText(const QString &text)
{
    m_edit->setText(text);
}

void TEditButton::clear()
{
    m_edit->clear();
}

void TEditButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_edit->accessibleName().isEmpty())
        return;
    // The whole window is searched and the first matching label wins; "&Client:" becomes "Client".
    for (const QLabel *label : window()->findChildren<QLabel *>()) {
        if (label->buddy() == this || label->buddy() == m_edit) {
            QString name = label->text().remove(QLatin1Char('&')).trimmed();
            if (name.endsWith(QLatin1Char(':')))
                name.chop(1);
            m_edit->setAccessibleName(name);
            return;
        }
    }
}

bool TEditButton::eventFilter(QObject *watched, QEvent *event)
{
    // F4 and Alt+Down open the picker, as they open a drop-down list.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier)) {
            if (m_button->isEnabled())
                emit buttonClicked();
            // The key is consumed even while the button is disabled, so F4 and Alt+Down never
            // reach the edit itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
