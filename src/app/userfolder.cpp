/*
 * Decides where the program's files live and prepares the per-user folder when needed.
 * ChooseProgramFolders keeps everything in the program folder when both its permission bits and a
 * real temporary file allow writing there. Otherwise it passes the program folder and "zorvant"
 * under the user's generic data location to PrepareUserFolder. That function creates the folder,
 * proves it can be written, and copies in each of WorkingFiles the user lacks. Both paths are
 * normalised to forward slashes with a trailing slash, so file names and "lock" can be appended
 * directly.
 */
#include "app/userfolder.h"

#include "core/apperror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
QString withSeparator(QString folder)
{
    folder = QDir::fromNativeSeparators(folder);
    // Example: "C:\Prog" becomes "C:/Prog/", and "C:/Prog/" is returned unchanged.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Whether files can be written in the folder: the same test as the folder's
// permissions, but also true to what a read-only mount or an administrator's
// rights make of them.
bool canWriteIn(const QString &folder)
{
    // The XXXXXX is replaced by unique characters, so probes running side by side do not clash;
    // the probe file is removed when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".zorvant-write-test-XXXXXX")));
    return probe.open();
}
} // namespace

TProgramFolders ChooseProgramFolders(const QString &programDir)
{
    const QString program = withSeparator(programDir);
    // Both tests are needed: isWritable reads only the permission bits, while the probe shows what
    // the filesystem actually allows.
    if (QFileInfo(program).isWritable() && canWriteIn(program))
        return {program, program};
    return PrepareUserFolder(program, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                          + QStringLiteral("/zorvant"));
}

TProgramFolders PrepareUserFolder(const QString &programDir, const QString &dataDir)
{
    const QString program = withSeparator(programDir);
    const QString data = withSeparator(dataDir);
    const QString reason = QStringLiteral("Zorvant Time Tracker keeps your options, database and "
                                          "backups in this folder.");
    // Recorded before mkpath, so a folder made here can be removed again if the write test fails,
    // while a folder that already existed is left in place.
    const bool existed = QFileInfo::exists(data);
    if (!QDir().mkpath(data))
        throw AppError(QStringLiteral("The folder %1 cannot be created.\n%2").arg(native(data), reason));
    if (!canWriteIn(data)) {
        if (!existed)
            QDir().rmdir(data);
        throw AppError(QStringLiteral("The folder %1 cannot be written to.\n%2").arg(native(data), reason));
    }
    for (const QString &file : WorkingFiles) {
        const QString source = program + file;
        const QString target = data + file;
        // A file the user already has is never overwritten, and a working file absent from the
        // program folder is skipped without error.
        if (QFile::exists(target) || !QFile::exists(source))
            continue;
        if (!QFile::copy(source, target))
            throw AppError(QStringLiteral("The file %1 cannot be copied to %2.\n%3")
                               .arg(native(source), native(data), reason));
        // The copy is the user's own, to edit.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    }
    return {program, data};
}

QString EngineLockFolder(const TProgramFolders &folders)
{
    // BaseDir ends in a separator, so this names a subfolder, e.g. ".../zorvant/" gives
    // ".../zorvant/lock".
    return folders.BaseDir + QStringLiteral("lock");
}
