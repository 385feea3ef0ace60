#pragma once

#include "data/datasetcolumn.h"
#include "data/resultreader.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Turns the rows of a cursor into columns. It numbers the texts of each
// column as it meets them, so every row stores a number and each text is
// kept once; a column of mostly different texts (keys, notes) is numbered
// without looking its texts up.
class TRowConverter
{
public:
    // readWithRow: by column, whether its blobs are read with the row.
    TRowConverter(const TResultCursor &cursor, const std::vector<bool> &readWithRow);

    // The cursor's columns without rows.
    std::vector<TDatasetColumn> NoRows() const;

    // Adds the cursor's row.
    void Append(const TResultCursor &cursor, std::vector<TDatasetColumn> &into);

private:
    using Kind = TResultCursor::Kind;
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    struct Numbering
    {
        Kind kind;
        std::unordered_map<std::string, quint32, Hash, std::equal_to<>> known;
        bool sharing;
        quint32 count;
        bool readWithRow;
    };

    quint32 number(Numbering &numbering, TDatasetColumn &column, std::string_view bytes);

    std::vector<Numbering> m_columns;
    size_t m_rows = 0;
};
