#include "framework/makeaction.h"

#include "core/apperror.h"

#include <QAction>
#include <QWidget>

QAction *MakeAction(QWidget *owner, const char *name, const QString &caption, const QString &hint,
                    QStyle::StandardPixmap icon)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    // The hint shows as a tool tip only: the main window's status bar
    // carries no text of its own.
    action->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    if (icon != QStyle::SP_CustomBase)
        action->setIcon(owner->style()->standardIcon(icon));
    return action;
}

void BindGuarded(QAction *action, Prompter &prompter, std::function<void()> handler)
{
    QObject::connect(action, &QAction::triggered, action,
                     [&prompter, handler = std::move(handler)] { guarded(prompter, handler); });
}
