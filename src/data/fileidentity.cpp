/*
 * Identifies a file by stat's device and inode; an unreadable path gives the default identity.
 */
#include "data/fileidentity.h"

#include <QFile>
#include <sys/stat.h>

TFileIdentity TFileIdentity::Of(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {status.st_dev, status.st_ino, true};
}
