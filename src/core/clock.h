#pragma once

#include <QDateTime>

// Where the program reads the current date and time; tests hand in their own.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
};
