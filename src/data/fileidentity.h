#pragma once

#include <QString>
#include <sys/types.h>

// Which file a path names: the device and the file number. A file deleted
// or moved away, or another file put in its place, has another identity
// (none when the path names nothing).
struct TFileIdentity
{
    dev_t device = 0;
    ino_t number = 0;
    bool exists = false;

    static TFileIdentity Of(const QString &path);
    bool operator==(const TFileIdentity &) const = default;
};
