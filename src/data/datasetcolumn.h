#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <vector>

// One column of a dataset's rows, its values kept in their own types; filled
// by TRowConverter.
struct TDatasetColumn
{
    // A time stamp is kept as its Julian day times this plus its time of day
    // in milliseconds.
    static constexpr qint64 MSecsPerDay = 86400000;

    int kind = 0;                    // TResultCursor::Kind
    int type = QMetaType::QString;   // the type of its values
    std::vector<bool> null;
    std::vector<quint32> codes;      // texts: the number of the row's text
    std::vector<QString> texts;      // texts: each once, numbered as met
    std::vector<double> real;        // floating point
    std::vector<qint64> whole;       // integers, Julian days, milliseconds
    mutable std::vector<bool> blobRead;     // text blobs: read yet
    mutable std::vector<QString> blobTexts; // text blobs: what was read
    QVariant at(size_t row) const;
    void take(TDatasetColumn &&rows); // adds the rows at the end
};

// Adds the rows of the columns to those of the first, which takes them as
// they are when it has none.
void appendRows(std::vector<TDatasetColumn> &to, std::vector<TDatasetColumn> &&rows);
