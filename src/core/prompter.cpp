/*
 * Holds the base class's shared behaviour: the shorthands call the abstract message() with the
 * application title as caption, and progress() offers no window unless a subclass overrides it.
 */
#include "core/prompter.h"

std::unique_ptr<Prompter::ProgressWindow> Prompter::progress(const QString &, bool)
{
    return nullptr;
}

void Prompter::information(const QString &text)
{
    message(applicationTitle(), text, Icon::Information, Buttons::Ok);
}

void Prompter::warning(const QString &text)
{
    message(applicationTitle(), text, Icon::Warning, Buttons::Ok);
}

void Prompter::error(const QString &text)
{
    // The set exists only while an ErrorsOnce lives; a text already in it is dropped without a
    // box.
    if (m_errorsShown) {
        if (m_errorsShown->contains(text))
            return;
        m_errorsShown->insert(text);
    }
    message(applicationTitle(), text, Icon::Error, Buttons::Ok);
}

bool Prompter::confirm(const QString &text)
{
    return message(applicationTitle(), text, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

QString Prompter::applicationTitle()
{
    return QStringLiteral("Zorvant Time Tracker");
}
