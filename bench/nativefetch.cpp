/*
 * Times libfbclient alone running one statement and fetching every row. It attaches with a user,
 * password and UTF8 parameter block, then starts a read-only transaction. It prepares the
 * statement and, if needed, describes it again into a larger descriptor. It then points each
 * column at a buffer of its own, executes and fetches, optionally reading each blob segment by
 * segment. It ends by freeing the statement, committing and detaching.
 */
#include "nativefetch.h"

#include "core/dbaccount.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <ibase.h>

#include <cstdio>
#include <vector>

namespace NativeFetch {

double seconds(const QString &database, const QString &sql, bool readBlobs, int *rows,
               double *firstRow)
{
    ISC_STATUS_ARRAY status;
    // True when the status vector holds an error, after printing each of its messages.
    auto failed = [&status] {
        if (status[0] == 1 && status[1] != 0) {
            const ISC_STATUS *vector = status;
            char text[512];
            while (fb_interpret(text, sizeof text, &vector))
                std::fprintf(stderr, "%s\n", text);
            return true;
        }
        return false;
    };
    QByteArray dpb;
    // Each parameter is its tag, a one-byte length and the bytes.
    auto addText = [&dpb](char tag, const QByteArray &value) {
        dpb += tag;
        dpb += char(value.size());
        dpb += value;
    };
    dpb += char(isc_dpb_version1);
    addText(isc_dpb_user_name, DatabaseUser);
    addText(isc_dpb_password, DatabasePassword);
    addText(isc_dpb_lc_ctype, "UTF8");
    const QByteArray path = database.toLocal8Bit();
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    // The comma operator attaches first, then tests the status.
    if (isc_attach_database(status, 0, path.constData(), &db, short(dpb.size()), dpb.constData()), failed())
        return -1;
    QElapsedTimer timer;
    // Timing starts after the attachment, so connecting is not counted.
    timer.start();
    static char tpb[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_read, isc_tpb_wait};
    isc_start_transaction(status, &tr, 1, &db, short(sizeof tpb), tpb);
    isc_dsql_allocate_statement(status, &db, &stmt);
    std::vector<char> daBuffer(XSQLDA_LENGTH(1));
    auto *da = reinterpret_cast<XSQLDA *>(daBuffer.data());
    da->version = SQLDA_VERSION1;
    da->sqln = 1;
    const QByteArray text = sql.toUtf8();
    // Dialect 3. The descriptor has room for one column, and sqld then tells how many the
    // statement has.
    isc_dsql_prepare(status, &tr, &stmt, 0, text.constData(), 3, da);
    if (failed())
        return -1;
    // With more columns than room, a descriptor of the right size is built and filled by describe.
    if (da->sqld > da->sqln) {
        const int n = da->sqld;
        daBuffer.assign(XSQLDA_LENGTH(n), 0);
        da = reinterpret_cast<XSQLDA *>(daBuffer.data());
        da->version = SQLDA_VERSION1;
        da->sqln = short(n);
        isc_dsql_describe(status, &stmt, 1, da);
    }
    std::vector<std::vector<char>> buffers(size_t(da->sqld));
    std::vector<short> nulls(size_t(da->sqld));
    for (int i = 0; i < da->sqld; ++i) {
        XSQLVAR &var = da->sqlvar[i];
        // Two bytes more than sqllen leave room for the length prefix of varying-length columns.
        buffers[size_t(i)].resize(size_t(var.sqllen) + 2);
        var.sqldata = buffers[size_t(i)].data();
        var.sqlind = &nulls[size_t(i)];
    }
    isc_dsql_execute(status, &tr, &stmt, 1, nullptr);
    if (failed())
        return -1;
    int count = 0;
    std::vector<char> segment(65535);
    ISC_STATUS fetched = 0;
    // Fetch returns 0 for each row and 100 once the rows run out.
    while ((fetched = isc_dsql_fetch(status, &stmt, 1, da)) == 0) {
        if (count++ == 0 && firstRow)
            *firstRow = timer.nsecsElapsed() / 1e9;
        for (int i = 0; readBlobs && i < da->sqld; ++i) {
            XSQLVAR &var = da->sqlvar[i];
            // Masking the low bit drops the nullable flag. A negative indicator marks a null blob,
            // which has nothing to read.
            if ((var.sqltype & ~1) != SQL_BLOB || nulls[size_t(i)] < 0)
                continue;
            isc_blob_handle blob = 0;
            isc_open_blob2(status, &db, &tr, &blob, reinterpret_cast<ISC_QUAD *>(var.sqldata), 0, nullptr);
            unsigned short length = 0;
            // Reading continues while full or partial segments come back. Their contents are
            // discarded, so only the reading is timed.
            while (isc_get_segment(status, &blob, &length, ushort(segment.size()), segment.data()) == 0
                   || status[1] == isc_segment) {
            }
            isc_close_blob(status, &blob);
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Ending on anything but 100 means an error, which is reported as -1.
    if (fetched != 100 && failed())
        return -1;
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_commit_transaction(status, &tr);
    isc_detach_database(status, &db);
    *rows = count;
    return seconds;
}

} // namespace NativeFetch
