/*
 * Converts the rows a cursor fetches into per-column storage. The constructor records each
 * column's kind and whether its blobs are read with the row, NoRows gives the empty columns with
 * their Qt types, and Append pushes one value per column for each fetched row into the vector
 * NoRows returned. Text and boolean values are stored as codes that number hands out, adding a
 * text to the column's texts only when it is new to that column or the column has stopped sharing.
 */
#include "data/rowconverter.h"

namespace {
using Kind = TResultCursor::Kind;

// Boolean falls to the default because its values are stored as the texts "true" and "false".
int typeOf(Kind kind)
{
    switch (kind) {
    case Kind::Whole: return QMetaType::LongLong;
    case Kind::Real: return QMetaType::Double;
    case Kind::Date: return QMetaType::QDate;
    case Kind::Time: return QMetaType::QTime;
    case Kind::Stamp: return QMetaType::QDateTime;
    default: return QMetaType::QString; // texts, text blobs; truth values read as text
    }
}
} // namespace

TRowConverter::TRowConverter(const TResultCursor &cursor, const std::vector<bool> &readWithRow)
{
    // Every column starts sharing with count 0; a column beyond readWithRow's size does not read
    // its blobs with the row.
    for (int i = 0; i < cursor.ColumnCount(); ++i)
        m_columns.push_back({cursor.ColumnKind(i), {}, true, 0,
                             size_t(i) < readWithRow.size() && readWithRow[size_t(i)]});
}

std::vector<TDatasetColumn> TRowConverter::NoRows() const
{
    std::vector<TDatasetColumn> columns(m_columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        columns[i].kind = int(m_columns[i].kind);
        columns[i].type = typeOf(m_columns[i].kind);
    }
    return columns;
}

void TRowConverter::Append(const TResultCursor &cursor, std::vector<TDatasetColumn> &into)
{
    // Counted before numbering, so number's give-up test compares against the rows including this
    // one.
    ++m_rows;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Numbering &numbering = m_columns[i];
        TDatasetColumn &column = into[i];
        const int c = int(i);
        // Every kind pushes exactly one null flag per row, so null is indexed by row; array
        // columns are always null.
        const bool isNull = numbering.kind == Kind::Other || cursor.IsNull(c);
        column.null.push_back(isNull);
        switch (numbering.kind) {
        case Kind::Text: {
            const QByteArrayView bytes = cursor.Text(c);
            // A null text takes code 0 without adding a text, so code 0 is shared with the first
            // text met; only the null flag tells them apart.
            column.codes.push_back(isNull ? 0 : number(numbering, column, std::string_view(bytes.data(), size_t(bytes.size()))));
            break;
        }
        case Kind::Boolean:
            column.codes.push_back(isNull ? 0 : number(numbering, column, cursor.Boolean(c) ? "true" : "false"));
            break;
        case Kind::Whole:
            column.whole.push_back(isNull ? 0 : cursor.Whole(c));
            break;
        case Kind::Real:
            column.real.push_back(isNull ? 0 : cursor.Real(c));
            break;
        case Kind::Date:
            column.whole.push_back(isNull ? 0 : cursor.Date(c));
            break;
        case Kind::Time:
            column.whole.push_back(isNull ? 0 : cursor.Time(c));
            break;
        case Kind::Stamp:
            // Packed as day * MSecsPerDay + milliseconds: day 2 at 1000 ms gives 2 * MSecsPerDay +
            // 1000.
            column.whole.push_back(isNull ? 0 : cursor.StampDate(c) * TDatasetColumn::MSecsPerDay + cursor.StampTime(c));
            break;
        case Kind::Blob:
            // blobRead is false only for a non-null blob not read with the row, whose slot stays
            // an empty text.
            if (!isNull && numbering.readWithRow)
                column.blobTexts.push_back(QString::fromUtf8(cursor.BlobContents(c)));
            else
                column.blobTexts.emplace_back();
            column.blobRead.push_back(isNull || numbering.readWithRow);
            break;
        case Kind::Other:
            break;
        }
    }
}

// While sharing, texts of up to 64 bytes are looked up: a known one returns its code, a new one is
// recorded with the next code. Sharing stops once more than 1000 texts are known and they
// outnumber half the rows: after 1500 rows with 1001 known texts, 2002 > 1500 stops it and frees
// the map. After that, and for every longer text, each value gets a new code.
quint32 TRowConverter::number(Numbering &numbering, TDatasetColumn &column, std::string_view bytes)
{
    if (numbering.sharing && bytes.size() <= 64) {
        const auto found = numbering.known.find(bytes);
        if (found != numbering.known.end())
            return found->second;
        numbering.known.emplace(std::string(bytes), numbering.count);
        if (numbering.known.size() > 1000 && numbering.known.size() * 2 > m_rows) {
            numbering.sharing = false;
            decltype(numbering.known)().swap(numbering.known);
        }
    }
    // Each new code appends exactly one text, so code n names texts[n].
    column.texts.push_back(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    return numbering.count++;
}
