/*
 * Tests how the program picks and fills its folders. PrepareUserFolder copies each entry of
 * WorkingFiles from the program folder into a per-user data folder and returns both paths. When
 * that folder cannot be made, it throws an AppError that names the path and leaves nothing behind.
 * ChooseProgramFolders keeps a writable program folder as the base folder itself. Small write and
 * read helpers set up and check the files on both sides.
 */
#include "app/userfolder.h"
#include "core/apperror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The user's folder of an installed program: made when missing, given the
// working files it lacks, never half made.
class TestUserFolder : public QObject
{
    Q_OBJECT

    static void write(const QString &path, const QByteArray &bytes)
    {
        // On failure QVERIFY returns from this helper only: the failure is recorded, but the
        // calling test goes on running.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A missing or unreadable file reads as an empty array, so the comparison that follows
        // fails instead of throwing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void theUsersFolderTakesTheWorkingFiles()
    {
        QTemporaryDir program, home;
        // Each working file holds its own name as its content, so a copy that lands under the
        // wrong name shows up in the comparison below.
        for (const QString &file : WorkingFiles)
            write(program.filePath(file), file.toUtf8());
        const QString data = home.filePath(".local/share/zorvant");
        const TProgramFolders folders = PrepareUserFolder(program.path(), data);
        QCOMPARE(folders.ProgramDir, program.path() + '/');
        QCOMPARE(folders.BaseDir, data + '/');
        QVERIFY(folders.PerUser());
        // EngineLockFolder gives data + "/lock" here, without the trailing slash that BaseDir
        // carries.
        QCOMPARE(EngineLockFolder(folders), data + "/lock");
        for (const QString &file : WorkingFiles)
            QCOMPARE(read(QDir(data).filePath(file)), file.toUtf8());

        // A working file the user changed is theirs: the next start keeps it.
        write(QDir(data).filePath("status.txt"), "MINE\n");
        PrepareUserFolder(program.path(), data);
        QCOMPARE(read(QDir(data).filePath("status.txt")), QByteArray("MINE\n"));
    }

    void aFolderThatCannotBeMadeIsNamed()
    {
        QTemporaryDir program;
        const QString data = "/proc/zorvant-user-folder";
        try {
            PrepareUserFolder(program.path(), data);
            QFAIL("no error");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(data), qPrintable(e.message()));
        }
        // The error has to come before any part of the path is created: nothing may exist at data
        // afterwards.
        QVERIFY(!QFileInfo::exists(data));
    }

    void aFolderFilesCanBeWrittenInIsTheProgramsOwn()
    {
        QTemporaryDir program;
        const TProgramFolders folders = ChooseProgramFolders(program.path());
        QCOMPARE(folders.BaseDir, folders.ProgramDir);
        QVERIFY(!folders.PerUser());
        QVERIFY(QDir(program.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()); // no probe left
    }
};

QTEST_GUILESS_MAIN(TestUserFolder)
#include "tst_userfolder.moc"
