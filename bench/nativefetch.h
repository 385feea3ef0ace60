#pragma once

#include <QString>

// The yardstick of the benchmarks: libfbclient alone, on an attachment of
// its own, fetching every row of a statement into its buffers and converting
// nothing; with readBlobs, reading the contents of every blob of every row as
// well.
namespace NativeFetch {

// Seconds from starting the transaction to the last row; -1 on failure (the
// database's error printed). rows: the number of rows fetched; firstRow, when
// given: the seconds to the first row (a sorted statement's rows come only
// after the engine sorted them all).
double seconds(const QString &database, const QString &sql, bool readBlobs, int *rows,
               double *firstRow = nullptr);

} // namespace NativeFetch
