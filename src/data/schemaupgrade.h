#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The version of the database's tables and the way up from every earlier
// one.
//
// The version is the one row of the view SCHEMAVERSION; a database without
// it was made before versions were kept and is version 1. A view, not a
// table, because the engine applies table changes only when their
// transaction commits: a row could not be written in the transaction that
// creates or changes the tables, a view's text is changed in that very
// transaction. So the tables and their version change together or not at
// all.
class TSchemaUpgrade
{
public:
    // The statements that bring a database of the version before up to
    // version. They change tables only; the version is set after the last.
    struct Step
    {
        int version;
        QStringList statements;
    };

    // The version the creation tool makes (src/data/schema.sql) and this
    // program works with.
    static constexpr int CurrentVersion = 3;
    static const std::vector<Step> &Steps();

    explicit TSchemaUpgrade(std::vector<Step> steps = Steps());

    // The version the steps lead to.
    int LatestVersion() const;

    // The version of the database on an open connection.
    static int VersionOf(const QSqlDatabase &db);
    // The version of the database at path, read with a connection of its
    // own.
    static int VersionOfFile(const QString &path);

    // Brings the database file at path up to the latest version before the
    // program opens it. The version is read from a copy (not at all when
    // the file is as NoteLatest noted it), so a database newer than the
    // program is left untouched to the byte; it is refused
    // with AppError. An older one is copied beside itself first
    // ("zorvantdb.fdb.before-upgrade-1"; an earlier copy is never
    // overwritten), then upgraded in one transaction. When that fails the
    // copy takes the file's place again and AppError says so. Returns what
    // was done for the user to read, empty when nothing was; nothing
    // happens to a path that does not exist.
    QString UpgradeFile(const QString &path) const;

    // The same on an open connection to a server's database: backup is
    // called with the database's version before the upgrade and returns
    // where it kept the backup (a failure throws and nothing is upgraded).
    QString UpgradeOpen(const QSqlDatabase &db, const std::function<QString(int)> &backup) const;

    // Notes, once the program has let go of the database file at path, that
    // the file as it is now (the same file, size and time of its last
    // change) has the latest version: the next UpgradeFile then need not
    // copy a database of any size to read its version. Any change to the
    // file since (another program's, a newer version's, a restore) makes
    // the note void, and the version is read from a copy again. A note that
    // cannot be written costs only that copy.
    static void NoteLatest(const QString &path);

private:
    // Runs every step above from in one transaction on db.
    void apply(const QSqlDatabase &db, int from) const;
    // The version of the file at path, read from a copy of it beside it.
    static int probeVersion(const QString &path);
    // The note of NoteLatest, a hidden file beside the database (for
    // zorvantdb.fdb ".zorvantdb.fdb.version"), and what it says of
    // the file as it is now ("version size modified-ns device file-number").
    static QString notePath(const QString &path);
    static QString noteText(const QString &path, int version);
    static QString keepCopy(const QString &path, int version);
    void refuseNewer(const QString &name, int version) const;
    QString upgradedText(const QString &name, int from, const QString &kept) const;

    std::vector<Step> m_steps;
};
