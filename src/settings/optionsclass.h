#pragma once

#include <QString>

// The user's settings, kept in zorvant.xml in the program's folder.
class TProgramOptions
{
public:
    // Sets the defaults only; Create() reads or writes the file.
    explicit TProgramOptions(const QString &baseDir);

    // Defaults, then the file over them when it exists, otherwise the file is
    // written with the defaults. Throws AppError on a bad value or a file that
    // cannot be written; the values read until then stay.
    void Create();

    void SetDefaults();
    void LoadOptions();
    void SaveOptions() const;

    QString BaseDir() const { return m_baseDir; }
    QString FileName() const;
    // The database file: DataLocation, with a separator added when it has
    // none at its end, followed by zorvantdb.fdb.
    QString DatabaseFile() const;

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

private:
    QString m_baseDir;
};
