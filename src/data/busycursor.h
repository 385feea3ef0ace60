#pragma once

// The hourglass cursor while a step runs; the normal cursor comes back when
// the object goes out of scope, also when the step fails.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_shown;
};
