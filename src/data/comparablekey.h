#pragma once

#include <QString>

// A record key as the database compares it: trailing blanks do not count,
// so a key read from a CHAR column finds the same key read from a VARCHAR
// column or stored with a blank after it.
inline QString ComparableKey(QString key)
{
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return key;
}
