/*
 * Reads query results straight through the Firebird client API. TReadTransaction owns a read-only
 * snapshot transaction and reads blobs within it. TResultCursor prepares a statement in that
 * transaction and binds every output column into one buffer it owns; after each Fetch, the typed
 * getters decode values from that buffer. A cursor holds its transaction through shared_ptr, so
 * the transaction lives as long as a cursor reading from it. Close drops that reference, and
 * Execute with parameters can switch to another transaction. A failure reported by the client
 * library becomes an AppError whose text matches what the Qt driver would report.
 */
#include "data/resultreader.h"

#include "core/apperror.h"

#include <ibase.h>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

// Handles are stored as plain unsigned values and copied back into isc_db_handle and
// isc_tr_handle, which holds only because these types are the same.
static_assert(std::is_same_v<isc_db_handle, unsigned> && std::is_same_v<isc_tr_handle, unsigned>,
              "the client library's handles are numbers on this platform");

namespace {

// The database's error, its lines joined as the Qt driver joins them, so a
// message reads the same whichever way the statement ran.
QString statusText(const ISC_STATUS *status)
{
    // fb_interpret moves vector through the status array and returns 0 after the last message; the
    // messages are joined with " - ".
    QString text;
    char line[512];
    const ISC_STATUS *vector = status;
    while (fb_interpret(line, sizeof line, &vector)) {
        if (!text.isEmpty())
            text += QLatin1String(" - ");
        text += QString::fromUtf8(line);
    }
    return text.trimmed();
}

bool failed(const ISC_STATUS *status)
{
    // An error status starts with 1 followed by a nonzero error code; a zero code means success.
    return status[0] == 1 && status[1] != 0;
}

void check(const ISC_STATUS *status)
{
    if (failed(status))
        throw AppError(statusText(status));
}

// The day the database counts its dates from, 17 November 1858, as a Julian day.
constexpr qint64 DatabaseEpochJulianDay = 2400001;

// Splits the 64-bit id into the high and low words; BlobId joins them back in the same order.
ISC_QUAD toQuad(quint64 id)
{
    ISC_QUAD quad;
    quad.gds_quad_high = ISC_LONG(quint32(id >> 32));
    quad.gds_quad_low = ISC_ULONG(quint32(id));
    return quad;
}

} // namespace

TReadTransaction::TReadTransaction(unsigned attachment) : m_attachment(attachment)
{
    // Concurrency gives the snapshot, read makes the transaction read-only, and wait makes it wait
    // on lock conflicts instead of failing at once.
    ISC_STATUS_ARRAY status;
    // A snapshot keeps the rows it read, and their blobs, as they were.
    static char parameters[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_read, isc_tpb_wait};
    isc_start_transaction(status, &m_handle, 1, &m_attachment, short(sizeof parameters), parameters);
    check(status);
}

// Returns true when the info call succeeds, that is, when the attachment still answers; the answer
// itself is not examined.
bool AttachmentAnswers(unsigned attachment)
{
    ISC_STATUS_ARRAY status;
    isc_db_handle db = attachment;
    const char items[] = {isc_info_attachment_id, isc_info_end};
    char answer[32];
    return isc_database_info(status, &db, sizeof items, items, sizeof answer, answer) == 0;
}

TReadTransaction::~TReadTransaction()
{
    End();
}

// If the commit fails, the transaction is rolled back and that status is ignored. The handle is
// zeroed either way, so End can be called again and ReadBlob refuses afterwards.
void TReadTransaction::End()
{
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &m_handle);
    if (failed(status)) {
        ISC_STATUS_ARRAY ignored;
        isc_rollback_transaction(ignored, &m_handle);
    }
    m_handle = 0;
}

void TReadTransaction::SetBeforeEnd(std::function<void(bool)> beforeEnd)
{
    m_beforeEnd = std::move(beforeEnd);
}

void TReadTransaction::Closing(bool keepValues)
{
    // exchange empties the callback before calling it, so it runs at most once, even if Closing
    // runs again or is called from within the callback.
    if (auto beforeEnd = std::exchange(m_beforeEnd, {}))
        beforeEnd(keepValues);
}

QByteArray TReadTransaction::ReadBlob(quint64 id) const
{
    if (!m_handle)
        throw AppError(QStringLiteral("The transaction that read this text has ended."));
    ISC_STATUS_ARRAY status;
    // The client calls take pointers to handles, so copies are passed and the members stay
    // unchanged.
    isc_db_handle attachment = m_attachment;
    isc_tr_handle transaction = m_handle;
    isc_blob_handle blob = 0;
    ISC_QUAD quad = toQuad(id);
    isc_open_blob2(status, &attachment, &transaction, &blob, &quad, 0, nullptr);
    check(status);

    QByteArray contents;
    char items[] = {isc_info_blob_total_length};
    char info[32];
    isc_blob_info(status, &blob, sizeof items, items, sizeof info, info);
    // The info answer is the item byte, a two-byte length, then the total length; it is used only
    // to reserve memory, so a failed info call still reads the blob.
    if (!failed(status) && info[0] == isc_info_blob_total_length) {
        const short length = short(isc_vax_integer(info + 1, 2));
        contents.reserve(qsizetype(isc_vax_integer(info + 3, length)));
    }
    constexpr unsigned short SegmentSize = 32768;
    for (;;) {
        const qsizetype read = contents.size();
        // Each pass grows the array by a full segment, then shrinks it to what was read.
        // isc_segment means a segment larger than the buffer, whose rest comes on the next pass.
        contents.resize(read + SegmentSize);
        unsigned short length = 0;
        const ISC_STATUS result = isc_get_segment(status, &blob, &length, SegmentSize, contents.data() + read);
        contents.resize(read + length);
        if (result == 0 || result == isc_segment)
            continue;
        if (result == isc_segstr_eof)
            break;
        // The message is taken before the blob is closed, and the close uses its own status array.
        const QString error = statusText(status);
        ISC_STATUS_ARRAY ignored;
        isc_close_blob(ignored, &blob);
        throw AppError(error);
    }
    isc_close_blob(status, &blob);
    return contents;
}

struct TResultCursor::Private
{
    std::shared_ptr<TReadTransaction> transaction;
    isc_stmt_handle statement = 0;
    // The output XSQLDA, whose variables point into buffer.
    std::vector<char> descriptor; // the XSQLDA and its variables
    // The input XSQLDA is empty until the first Execute with parameters, which describes it once
    // for later calls.
    std::vector<char> input;      // the parameters' XSQLDA, once described
    QList<QByteArray> parameters; // the texts the input points to
    bool open = false;            // executed and not closed since
    std::vector<char> buffer;     // every column's value, then its null flag
    std::vector<Kind> kinds;
    QStringList names;
    QStringList tables;
    QStringList fields;

    XSQLDA *sqlda() { return reinterpret_cast<XSQLDA *>(descriptor.data()); }
    const XSQLVAR &var(int column) const
    {
        return reinterpret_cast<const XSQLDA *>(descriptor.data())->sqlvar[column];
    }
    const char *data(int column) const { return var(column).sqldata; }

    void describe(int columns)
    {
        // At least one variable is allocated even when a statement returns no columns.
        descriptor.assign(XSQLDA_LENGTH(std::max(columns, 1)), 0);
        sqlda()->version = SQLDA_VERSION1;
        sqlda()->sqln = short(std::max(columns, 1));
    }
};

namespace {

TResultCursor::Kind kindOf(const XSQLVAR &var)
{
    switch (var.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING:
        return TResultCursor::Kind::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Integers with a negative scale are NUMERIC or DECIMAL values and are read as Real.
        return var.sqlscale < 0 ? TResultCursor::Kind::Real : TResultCursor::Kind::Whole;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TResultCursor::Kind::Real;
    case SQL_TYPE_DATE:
        return TResultCursor::Kind::Date;
    case SQL_TYPE_TIME:
        return TResultCursor::Kind::Time;
    case SQL_TIMESTAMP:
        return TResultCursor::Kind::Stamp;
    case SQL_BOOLEAN:
        return TResultCursor::Kind::Boolean;
    case SQL_BLOB:
        return TResultCursor::Kind::Blob;
    default:
        return TResultCursor::Kind::Other;
    }
}

} // namespace

TResultCursor::TResultCursor(std::shared_ptr<TReadTransaction> transaction, const QString &sql)
    : d(std::make_unique<Private>())
{
    d->transaction = std::move(transaction);
    ISC_STATUS_ARRAY status;
    isc_db_handle attachment = d->transaction->attachment();
    isc_dsql_allocate_statement(status, &attachment, &d->statement);
    check(status);
    // Preparing with 32 slots describes most statements at once. When sqld reports more columns,
    // the descriptor is reallocated and described again.
    d->describe(32);
    const QByteArray text = sql.toUtf8();
    // 3 is the SQL dialect the statement is prepared in.
    isc_dsql_prepare(status, &d->transaction->handle(), &d->statement, 0, text.constData(), 3, d->sqlda());
    check(status);
    const int columns = d->sqlda()->sqld;
    if (columns > d->sqlda()->sqln) {
        d->describe(columns);
        isc_dsql_describe(status, &d->statement, 1, d->sqlda());
        check(status);
    }
    // One buffer for the row: each value aligned for its type, the null
    // flags after the values.
    std::vector<size_t> offsets;
    size_t size = 0;
    for (int i = 0; i < columns; ++i) {
        const XSQLVAR &var = d->sqlda()->sqlvar[i];
        // Each value starts on a multiple of 8: a VARCHAR(10) at 0 takes 12 bytes (10 plus the
        // length short), so the next value starts at 16.
        size = (size + 7) & ~size_t(7);
        offsets.push_back(size);
        size += size_t(var.sqllen) + ((var.sqltype & ~1) == SQL_VARYING ? sizeof(short) : 0);
    }
    size = (size + 7) & ~size_t(7);
    const size_t nulls = size;
    d->buffer.assign(size + size_t(columns) * sizeof(short), 0);
    for (int i = 0; i < columns; ++i) {
        XSQLVAR &var = d->sqlda()->sqlvar[i];
        var.sqldata = d->buffer.data() + offsets[size_t(i)];
        var.sqlind = reinterpret_cast<short *>(d->buffer.data() + nulls) + i;
        // The low bit of sqltype asks the client to fill sqlind; kindOf and the getters mask it
        // off.
        var.sqltype |= 1; // every column reports its nulls
        d->kinds.push_back(kindOf(var));
        d->names << QString::fromUtf8(var.aliasname, var.aliasname_length);
        d->tables << QString::fromUtf8(var.relname, var.relname_length);
        d->fields << QString::fromUtf8(var.sqlname, var.sqlname_length);
    }
}

void TResultCursor::Execute()
{
    ISC_STATUS_ARRAY status;
    isc_dsql_execute(status, &d->transaction->handle(), &d->statement, 1, nullptr);
    check(status);
    d->open = true;
}

void TResultCursor::Execute(std::shared_ptr<TReadTransaction> transaction, const QList<QByteArray> &parameters)
{
    // Closes the previous cursor first, which also releases the old transaction before the new one
    // is stored.
    Close();
    ISC_STATUS_ARRAY status;
    if (d->input.empty()) {
        d->input.assign(XSQLDA_LENGTH(std::max(int(parameters.size()), 1)), 0);
        auto *input = reinterpret_cast<XSQLDA *>(d->input.data());
        input->version = SQLDA_VERSION1;
        input->sqln = short(std::max(int(parameters.size()), 1));
        isc_dsql_describe_bind(status, &d->statement, 1, input);
        check(status);
    }
    auto *input = reinterpret_cast<XSQLDA *>(d->input.data());
    // The parameter count must match what the statement declared, or the call throws before
    // anything is bound.
    if (input->sqld != parameters.size())
        throw AppError(QStringLiteral("The statement takes %1 values, not %2.").arg(input->sqld).arg(parameters.size()));
    // The parameters are stored so the pointers in the input stay valid while the statement runs.
    d->parameters = parameters;
    for (int i = 0; i < input->sqld; ++i) {
        XSQLVAR &var = input->sqlvar[i];
        // A text in the character set described (sqlsubtype), whatever the
        // column's own type.
        var.sqltype = SQL_TEXT;
        var.sqlscale = 0;
        var.sqllen = short(d->parameters[i].size());
        var.sqldata = d->parameters[i].data();
        var.sqlind = nullptr;
    }
    d->transaction = std::move(transaction);
    isc_dsql_execute(status, &d->transaction->handle(), &d->statement, 1, input);
    check(status);
    d->open = true;
}

void TResultCursor::Close()
{
    if (d->open) {
        ISC_STATUS_ARRAY status;
        // DSQL_close only closes the cursor and keeps the statement prepared, so Execute can run
        // it again.
        isc_dsql_free_statement(status, &d->statement, DSQL_close);
        d->open = false;
    }
    d->transaction.reset();
}

void TResultCursor::Abandon()
{
    // The handle is forgotten without being freed, so the destructor makes no client call for it.
    d->statement = 0;
    d->open = false;
    d->transaction.reset();
}

TResultCursor::~TResultCursor()
{
    if (!d->statement)
        return;
    ISC_STATUS_ARRAY status;
    // DSQL_drop frees the prepared statement itself.
    isc_dsql_free_statement(status, &d->statement, DSQL_drop);
}

int TResultCursor::ColumnCount() const
{
    return int(d->kinds.size());
}

QStringList TResultCursor::ColumnNames() const
{
    return d->names;
}

TResultCursor::Kind TResultCursor::ColumnKind(int column) const
{
    return d->kinds[size_t(column)];
}

QString TResultCursor::ColumnTable(int column) const
{
    return d->tables[column];
}

QString TResultCursor::ColumnField(int column) const
{
    return d->fields[column];
}

QByteArray TResultCursor::BlobContents(int column) const
{
    return d->transaction->ReadBlob(BlobId(column));
}

bool TResultCursor::Fetch()
{
    ISC_STATUS_ARRAY status;
    // Each fetched row overwrites the buffer, so earlier Text views and values read from it change
    // with every Fetch.
    const ISC_STATUS result = isc_dsql_fetch(status, &d->statement, 1, d->sqlda());
    if (result == 0)
        return true;
    // 100 is the client's status for having no more rows.
    if (result == 100)
        return false;
    throw AppError(statusText(status));
}

bool TResultCursor::IsNull(int column) const
{
    // The client sets a negative indicator for a null value; the value bytes are then meaningless.
    return *d->var(column).sqlind < 0;
}

QByteArrayView TResultCursor::Text(int column) const
{
    const XSQLVAR &var = d->var(column);
    // A VARCHAR holds a two-byte length before its bytes. A CHAR gives its full sqllen, so
    // trailing padding is included.
    if ((var.sqltype & ~1) == SQL_VARYING) {
        short length;
        std::memcpy(&length, var.sqldata, sizeof length);
        return QByteArrayView(var.sqldata + sizeof(short), length);
    }
    return QByteArrayView(var.sqldata, var.sqllen);
}

namespace {
qint64 integer(const XSQLVAR &var)
{
    switch (var.sqltype & ~1) {
    case SQL_SHORT: {
        short value;
        std::memcpy(&value, var.sqldata, sizeof value);
        return value;
    }
    case SQL_LONG: {
        ISC_LONG value;
        std::memcpy(&value, var.sqldata, sizeof value);
        return value;
    }
    // SQL_INT64 and any other type end up here and are read as eight bytes.
    default: {
        ISC_INT64 value;
        std::memcpy(&value, var.sqldata, sizeof value);
        return value;
    }
    }
}
} // namespace

qint64 TResultCursor::Whole(int column) const
{
    return integer(d->var(column));
}

double TResultCursor::Real(int column) const
{
    const XSQLVAR &var = d->var(column);
    switch (var.sqltype & ~1) {
    case SQL_FLOAT: {
        float value;
        std::memcpy(&value, var.sqldata, sizeof value);
        return value;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double value;
        std::memcpy(&value, var.sqldata, sizeof value);
        return value;
    }
    default:
        // As the Qt driver scales them.
        return double(integer(var)) * std::pow(10.0, var.sqlscale);
    }
}

qint64 TResultCursor::Date(int column) const
{
    ISC_DATE value;
    std::memcpy(&value, d->data(column), sizeof value);
    // Day 0 in the database is 17 November 1858, which becomes Julian day 2400001.
    return DatabaseEpochJulianDay + value;
}

int TResultCursor::Time(int column) const
{
    ISC_TIME value;
    std::memcpy(&value, d->data(column), sizeof value);
    // 01:00 is stored as 36000000 tenths and returned as 3600000 milliseconds.
    return int(value / 10); // the database counts tenths of milliseconds
}

qint64 TResultCursor::StampDate(int column) const
{
    ISC_TIMESTAMP value;
    std::memcpy(&value, d->data(column), sizeof value);
    return DatabaseEpochJulianDay + value.timestamp_date;
}

int TResultCursor::StampTime(int column) const
{
    ISC_TIMESTAMP value;
    std::memcpy(&value, d->data(column), sizeof value);
    // The time part uses the same tenths of a millisecond as Time.
    return int(value.timestamp_time / 10);
}

bool TResultCursor::Boolean(int column) const
{
    // Only the first byte of the value is tested.
    return *d->data(column) != 0;
}

quint64 TResultCursor::BlobId(int column) const
{
    ISC_QUAD quad;
    std::memcpy(&quad, d->data(column), sizeof quad);
    // The high word goes into the upper 32 bits, the reverse of toQuad, so ReadBlob gets back the
    // same quad.
    return (quint64(quint32(quad.gds_quad_high)) << 32) | quint32(quad.gds_quad_low);
}
