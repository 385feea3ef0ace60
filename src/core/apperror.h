#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

class Prompter;

// An error of the database, a file or the program's own checks, carrying the
// text the user sees in the standard error box.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The standard error box: the application title as caption, the error icon,
// one OK button.
void showStandardError(Prompter &prompter, const QString &message);

// Runs work that may fail; a failure is shown in the standard error box and
// the program goes on. Returns false when the work failed. Every handler that
// starts work runs inside it, so no exception crosses the event loop.
bool guarded(Prompter &prompter, const std::function<void()> &work);
