/*
 * Tracks the backup tool's progress from its merged output and error streams. Add keeps bytes
 * until a line ends, splits each finished line into messages at every "gbak:" prefix, and passes
 * each message to message. message counts the tables announced and the tables whose data has
 * started, and keeps the current step's text. Done and Total turn those counts into progress. Text
 * gives back everything the tool wrote, and WithoutReports removes the step reports so only the
 * error messages are left.
 */
#include "data/backuptooloutput.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString Prefix = QStringLiteral("gbak:");

// Every message of the tool starts with its name; its output and its errors,
// written through two channels, may meet within a line.
QList<QStringView> messagesOf(QStringView line)
{
    QList<QStringView> messages;
    qsizetype start = 0;
    while (start < line.size()) {
        // The search starts one past start so the prefix already at start is not found again. Text
        // before the first prefix becomes a message of its own, so "gbak: a gbak:ERROR b" splits
        // into "gbak: a " and "gbak:ERROR b".
        qsizetype next = line.indexOf(Prefix, start + 1);
        if (next < 0)
            next = line.size();
        messages << line.mid(start, next - start);
        start = next;
    }
    return messages;
}

// A report of a step, as opposed to an error, a warning or the tool's
// giving up.
bool isReport(QStringView message)
{
    return message.startsWith(Prefix) && !message.contains(u"ERROR:")
           && !message.contains(u"WARNING:") && !message.contains(u"Exiting");
}

const QRegularExpression TableLine(QStringLiteral("^gbak:\\s*(?:writing|restoring) table (\\S+)"));
const QRegularExpression DataLine(
    QStringLiteral("^gbak:\\s*(?:writing|restoring) data for table (\\S+)"));
const QRegularExpression RecordsLine(QStringLiteral("^gbak:\\s*(\\d+) records (?:written|restored)"));
const QRegularExpression LastSteps(
    QStringLiteral("^gbak:\\s*(?:writing triggers|creating indexes|finishing|closing file)"));

} // namespace

QStringList TBackupToolOutput::VerboseSwitches()
{
    return {QStringLiteral("-verbint"), QString::number(RecordInterval)};
}

void TBackupToolOutput::Add(const QByteArray &bytes)
{
    m_pending += bytes;
    // Only text up to the last line break is decoded. The rest waits in m_pending, so a message or
    // a multibyte character split between two reads is never cut apart.
    const qsizetype end = m_pending.lastIndexOf('\n');
    if (end < 0)
        return;
    const QString lines = QString::fromLocal8Bit(m_pending.left(end + 1));
    m_pending.remove(0, end + 1);
    m_text += lines;
    for (const QStringView line : QStringView(lines).split(u'\n'))
        for (const QStringView part : messagesOf(line))
            message(part.trimmed());
}

void TBackupToolOutput::message(QStringView message)
{
    if (!isReport(message))
        return;
    const QString text = message.toString();
    // Tables are counted only before the first data line, so that line fixes Total.
    if (const auto table = TableLine.match(text); table.hasMatch() && m_dataTables == 0) {
        ++m_tables;
    } else if (const auto data = DataLine.match(text); data.hasMatch()) {
        ++m_dataTables;
        m_table = data.captured(1);
        m_detail = QStringLiteral("Table %1").arg(m_table);
    } else if (const auto records = RecordsLine.match(text); records.hasMatch() && !m_table.isEmpty()) {
        m_detail = QStringLiteral("Table %1: %2 records")
                       .arg(m_table, QLocale().toString(records.captured(1).toLongLong()));
    } else if (!m_finishing && LastSteps.match(text).hasMatch()) {
        m_finishing = true;
        m_detail = QStringLiteral("Finishing");
    }
}

QString TBackupToolOutput::Text() const
{
    // A question for another file ends without a line's end.
    return m_text + QString::fromLocal8Bit(m_pending);
}

qint64 TBackupToolOutput::Done() const
{
    // With m_tables at 5, Total is 6 and this returns 5: every table is done and only the last
    // step remains.
    if (m_finishing)
        return Total() - 1;
    // The table being copied is not done yet.
    return std::clamp<qint64>(m_dataTables - 1, 0, m_tables);
}

QString TBackupToolOutput::WithoutReports(const QString &text)
{
    QStringList kept;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        QString rest;
        for (const QStringView part : messagesOf(line))
            if (!isReport(part.trimmed()))
                rest += part;
        // A line holding only reports or blanks is dropped entirely.
        if (!rest.trimmed().isEmpty())
            kept << rest.trimmed();
    }
    return kept.join(QLatin1Char('\n'));
}
