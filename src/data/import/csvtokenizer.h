#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Splits delimited text into records: fields separated by a comma, a
// semicolon or a tab; a field in double quotes may hold separators, line
// breaks and doubled quotes (""). Records end at a line break (LF, CR LF or
// CR) outside quotes; empty lines are skipped.
class TCsvTokenizer
{
public:
    TCsvTokenizer(QStringView text, QChar separator);

    // The separator of the text: the one of comma, semicolon and tab that
    // the first lines (outside quotes) hold most often; a comma when none.
    static QChar DetectSeparator(QStringView text);

    // Reads the next record into fields; false at the end of the text. A
    // quote that is never closed throws AppError naming the line it opens.
    bool Next(QStringList &fields);

    // The line where the record read last starts, counted from 1.
    int Line() const { return m_recordLine; }

private:
    void readQuoted(QString &field);

    QStringView m_text;
    QChar m_separator;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_recordLine = 0;
};
