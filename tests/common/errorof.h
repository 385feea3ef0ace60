#pragma once

#include "core/apperror.h"

#include <QString>
#include <functional>

// The text of the error the work throws; empty when it succeeds.
inline QString errorOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}
