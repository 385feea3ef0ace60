#pragma once

#include "core/billingrounding.h"

#include <QString>

// The user's settings, kept in zorvant.xml in the program's folder.
class TProgramOptions
{
public:
    // Sets the defaults only; Create() reads or writes the file. baseDir is
    // where the user's files live (the options file among them); programDir
    // is the program's own folder with its backup tool, report layouts and
    // manual: the same folder for a program that may write there, the
    // installed folder otherwise.
    explicit TProgramOptions(const QString &baseDir, const QString &programDir = QString());

    // Defaults, then the file over them when it exists, otherwise the file is
    // written with the defaults. Throws AppError on a bad value or a file that
    // cannot be written; the values read until then stay.
    void Create();

    void SetDefaults();
    void LoadOptions();
    void SaveOptions() const;

    QString BaseDir() const { return m_baseDir; }
    QString ProgramDir() const { return m_programDir; }
    QString FileName() const;
    // The database file: DataLocation, with a separator added when it has
    // none at its end, followed by zorvantdb.fdb.
    QString DatabaseFile() const;
    // The same for another location. A location may name a folder on a
    // Firebird server ("host:/path/", "host/port:/path/"): the program then
    // connects to that server instead of opening the file itself.
    static QString DatabaseFileIn(const QString &location);

    // The bytes SaveOptions writes.
    QByteArray ToXml() const;
    // Reads an options document over the current values.
    void FromXml(const QByteArray &bytes);

    // Persistent properties in declaration order.
    bool AutoStop = false;
    double AutoStopTime = 0.0;
    QString BackupLocation;
    bool BackupOnExit = false;
    bool ConfirmExit = false;
    QString DataLocation;
    double DefaultDuration = 0.0;
    double DefaultRate = 0.0;
    bool ForceBackupBeforeDelete = false;
    QString LoadProjects;
    QString ReportLocation;
    bool ShowErrorSummary = false;
    bool BlankWhenZero = false;
    QString LogoFileName;
    QString CompanyName;
    QString AddressLine;
    QString BottomText;
    // Minutes without keyboard or mouse input after which a running timer
    // asks about the time away; 0 watches nothing. Written only when it is
    // not the default, which a file without it reads as.
    int IdleMinutes = DefaultIdleMinutes;
    // How the billed time of a new or edited record is rounded from the time
    // worked; written only when it rounds ("15 up", "6 nearest").
    BillingRounding Billing;

    static constexpr int DefaultIdleMinutes = 10;
    static constexpr int MaxIdleMinutes = 1440;

private:
    QString m_baseDir;
    QString m_programDir;
};

// The program-wide options, created once at start-up before the data module
// and any window, and freed only by the main window's accepted close, after
// every page and the timer are gone. Code that runs in between uses them
// without checking for null; tests create and free them through their
// shared fixture.
inline TProgramOptions *ProgramOptions = nullptr;
