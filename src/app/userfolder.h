#pragma once

#include <QString>
#include <QStringList>

// Where the program's files are. A program folder the user may write to (the
// build's program folder, a copy on a USB stick) keeps everything in it. An
// installed, read-only one keeps each user's files (options, database,
// backups, window placement, column widths, and working copies of the
// temporary-row scripts and the status list) in the user's data folder,
// $XDG_DATA_HOME/zorvant (~/.local/share/zorvant); the report layouts, the
// backup tool and the manual stay in the program folder.
struct TProgramFolders
{
    QString ProgramDir; // the program's own files
    QString BaseDir;    // the user's files
    bool PerUser() const { return BaseDir != ProgramDir; }
};

// The database engine's lock files of a user's own database: in the user's
// folder, as every user has a database of their own (the engine's shared
// lock folder may belong to another user). Set for the program and its
// tools when the folders are per user.
QString EngineLockFolder(const TProgramFolders &folders);

// Decides the folders for a program in programDir: the program folder itself
// when files can be written there, otherwise the user's folder, prepared by
// PrepareUserFolder.
TProgramFolders ChooseProgramFolders(const QString &programDir);

// Makes the user's folder dataDir when missing and gives it the working
// files it lacks from programDir (a file the user already has is kept).
// Throws AppError naming the folder when it cannot be made or written;
// nothing half-made is left then.
TProgramFolders PrepareUserFolder(const QString &programDir, const QString &dataDir);

// The files a user's folder takes from the program folder.
inline const QStringList WorkingFiles = {QStringLiteral("TEMPCLIENT.SQL"),
                                         QStringLiteral("TEMPPROJECT.SQL"),
                                         QStringLiteral("status.txt")};
