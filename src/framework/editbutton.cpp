#include "framework/editbutton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TEditButton::TEditButton(const QString &buttonName, QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    m_edit->setReadOnly(true);
    m_edit->setFocusPolicy(Qt::ClickFocus);
    m_button->setText(QStringLiteral("..."));
    m_button->setToolTip(buttonName);
    m_button->setAccessibleName(buttonName);
    m_button->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_button);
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
