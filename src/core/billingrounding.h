#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// How the billed time of a record is worked out from the time worked: to a
// whole number of increments, up or to the nearest, or not at all. The
// worked duration stays as it was; the amount bills the billed one.
struct BillingRounding
{
    enum class Direction { Up, Nearest };

    int minutes = 0; // the increment; 0 bills the time as worked
    Direction direction = Direction::Up;

    // The increments offered, none first.
    static constexpr std::array<int, 7> Increments{0, 1, 5, 6, 10, 15, 30};

    bool operator==(const BillingRounding &) const = default;

    // The billed milliseconds of worked milliseconds. Up takes the next
    // whole increment unless the time is one already; nearest takes the
    // nearer one, a half increment going up (7:30 of 15 minutes bills 15,
    // 7:29 bills nothing).
    qint64 Billed(qint64 workedMSecs) const;

    // The same on durations in days (the program's date-time unit) that a
    // record holds as a time of day: a billed time that would reach a whole
    // day is held at 23:59:59.
    double BilledDuration(double worked) const;

    // How the options file keeps it: empty for none, else "15 up" or
    // "6 nearest"; none for text that is not one of those.
    QString Text() const;
    static std::optional<BillingRounding> FromText(const QString &text);
};
