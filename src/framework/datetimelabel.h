#pragma once

#include "framework/valuelabel.h"

// A label that shows a date-time value (days) as a date and time, a date or a
// time in the user's formats, with or without seconds.
class TDateTimeLabel : public TValueLabel
{
    Q_OBJECT
public:
    enum TDisplayType { dtDateTime, dtDate, dtTime };

    using TValueLabel::TValueLabel;

    TDisplayType DisplayType = dtDateTime;
    bool ShowSeconds = true;

    virtual void SetDateTime(double value);
    double DateTime() const { return m_value; }

private:
    double m_value = 0;
};
