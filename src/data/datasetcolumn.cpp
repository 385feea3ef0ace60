/*
 * Gives back a column's stored value as a QVariant of its kind, and appends the rows of one batch
 * of columns to another as batches arrive.
 */
#include "data/datasetcolumn.h"

#include "data/resultreader.h"

#include <QDateTime>

namespace {
using Kind = TResultCursor::Kind;
} // namespace

void TDatasetColumn::take(TDatasetColumn &&rows)
{
    // Each vector grows at its end, so the values of earlier rows keep their row numbers; the
    // strings are moved, not copied.
    null.insert(null.end(), rows.null.begin(), rows.null.end());
    codes.insert(codes.end(), rows.codes.begin(), rows.codes.end());
    texts.insert(texts.end(), std::make_move_iterator(rows.texts.begin()),
                 std::make_move_iterator(rows.texts.end()));
    real.insert(real.end(), rows.real.begin(), rows.real.end());
    whole.insert(whole.end(), rows.whole.begin(), rows.whole.end());
    blobRead.insert(blobRead.end(), rows.blobRead.begin(), rows.blobRead.end());
    blobTexts.insert(blobTexts.end(), std::make_move_iterator(rows.blobTexts.begin()),
                     std::make_move_iterator(rows.blobTexts.end()));
}

QVariant TDatasetColumn::at(size_t row) const
{
    // A null row gives a null QVariant of the column's own type, not an invalid one.
    if (null[row])
        return QVariant(QMetaType(type));
    switch (Kind(kind)) {
    case Kind::Whole: return whole[row];
    case Kind::Real: return real[row];
    case Kind::Date: return QDate::fromJulianDay(whole[row]);
    case Kind::Time: return QTime::fromMSecsSinceStartOfDay(int(whole[row]));
    case Kind::Stamp:
        // For example, a stamp at noon of day 2460000 is 2460000 × 86400000 + 43200000; the
        // division gives back the day and the remainder the milliseconds of the time.
        return QDateTime(QDate::fromJulianDay(whole[row] / MSecsPerDay),
                         QTime::fromMSecsSinceStartOfDay(int(whole[row] % MSecsPerDay)));
    case Kind::Blob: return blobTexts[row];
    default: return texts[codes[row]];
    }
}

void appendRows(std::vector<TDatasetColumn> &to, std::vector<TDatasetColumn> &&rows)
{
    // The first batch is taken whole; later batches are matched by position, rows[i] to to[i].
    if (to.empty()) {
        to = std::move(rows);
        return;
    }
    for (size_t i = 0; i < to.size(); ++i)
        to[i].take(std::move(rows[i]));
}
