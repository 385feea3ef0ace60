#pragma once

#include <QStyle>
#include <QString>
#include <functional>

class Prompter;
class QAction;
class QWidget;

// A command named as the program knows it, with its caption, hint (its tool
// tip; the caption without its access key when no hint is given) and a
// standard icon (none for SP_CustomBase).
QAction *MakeAction(QWidget *owner, const char *name, const QString &caption,
                    const QString &hint = {}, QStyle::StandardPixmap icon = QStyle::SP_CustomBase);

// Runs handler whenever the command is triggered, inside the error guard: a
// failure is shown in the standard error box and the program goes on.
void BindGuarded(QAction *action, Prompter &prompter, std::function<void()> handler);
