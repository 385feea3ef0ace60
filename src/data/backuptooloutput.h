#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the backup tool tells while it works, run with VerboseSwitches: the
// tables it is about to copy, then, table by table, the records copied so
// far, then its last steps. Read as it comes, it gives how far the tool is;
// at the end, without those reports, the tool's own messages (its errors).
class TBackupToolOutput
{
public:
    // The switches that make the tool report its steps and, every
    // RecordInterval records, the records copied.
    static QStringList VerboseSwitches();
    static constexpr int RecordInterval = 2000;

    // The bytes as read from the tool (its output and errors merged).
    void Add(const QByteArray &bytes);

    // Steps done of Total: one per table whose records were copied, and the
    // last steps (indexes and the like) as one more.
    qint64 Done() const;
    qint64 Total() const { return m_tables + 1; }
    // The step the tool is at: "Table TIMESHEET: 40,000 records".
    QString Detail() const { return m_detail; }

    QString Text() const; // all the tool wrote
    // text without the tool's reports of its steps: the messages that
    // explain a failure.
    static QString WithoutReports(const QString &text);

private:
    void message(QStringView message);

    QByteArray m_pending; // a line not yet ended
    QString m_text;
    int m_tables = 0;
    int m_dataTables = 0;
    bool m_finishing = false;
    QString m_table;
    QString m_detail;
};
