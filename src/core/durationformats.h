#pragma once

#include <QString>

// "hh:mm:ss" and "hh:mm" with the locale's time separator.
inline QString LongDurationFormat;
inline QString ShortDurationFormat;

// Builds the two duration formats from the locale's current time separator.
void BuildDurationFormats();
