/*
 * Builds AppError, which keeps the user-facing text as a QString. Also provides guarded, which
 * runs a piece of work and turns an AppError or any other std::exception into the standard error
 * box through the Prompter.
 */
#include "core/apperror.h"

#include "core/prompter.h"

// The QString is kept beside the std::string that what() returns, so message() gives the text
// without a round trip through std::string.
AppError::AppError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

void showStandardError(Prompter &prompter, const QString &message)
{
    prompter.error(message);
}

bool guarded(Prompter &prompter, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const AppError &e) {
        showStandardError(prompter, e.message());
    } catch (const std::exception &e) {
        showStandardError(prompter, QString::fromLocal8Bit(e.what()));
    }
    return false;
}
