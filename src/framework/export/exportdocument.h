#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// What every export format shares: the parts of the document, the writer
// interface each format implements, and the table's colours.
namespace ExportDocument {

struct Column
{
    QString title;
    bool number;
};

struct Parts
{
    QString header;
    QList<Column> columns;
    QString footer;
    QString created;
};

// One document format: started from the parts, fed the rows in order, then
// finished. The bytes written so far are taken out as they come, so a long
// list never sits in memory as a whole document.
class Writer
{
public:
    explicit Writer(const Parts &parts) : m_parts(parts) {}
    virtual ~Writer() = default;
    // A cell that holds a text rather than a number, date, time or Boolean,
    // as the format writes it before row() gets it.
    virtual QString textCell(const QString &text) const { return text; }
    virtual void row(int index, const QStringList &cells) = 0;
    virtual void finish() = 0;
    QByteArray take() { return std::exchange(m_out, {}); }

protected:
    const Parts &m_parts;
    QByteArray m_out;
};

extern const QColor TableColor;
extern const QColor HeaderColor;
extern const QColor HeaderTextColor;
extern const QColor OddRowColor;

// Rows are counted from 1, so the first row is an odd one.
inline bool oddRow(int index)
{
    return index % 2 == 0;
}

// Values on one line: line breaks and tabs become blanks.
QString oneLine(QString text);

// The message of a file that could not be written.
QString cannotWrite(const QString &path, const QString &reason);

} // namespace ExportDocument
