#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Results read straight through the database's client library, for the
// datasets that hold whole results: rows come as the engine fetches them,
// without a QVariant per value, and a text blob comes as its id. A blob id
// can be read only while the transaction that fetched it is open; the
// reader's transaction is a read-only snapshot.
//
// The data module starts every read transaction on its own connection and
// ends them all before it closes the connection (TdmData::StartReadTransaction).

// Whether the attachment (the client library's handle of an open
// connection) still reaches its database: a server's connection is lost with
// the server or the network. One round trip to a server.
bool AttachmentAnswers(unsigned attachment);

// A read-only snapshot transaction on an attachment.
class TReadTransaction
{
public:
    // attachment: the client library's handle of an open connection.
    explicit TReadTransaction(unsigned attachment);
    ~TReadTransaction(); // ends the transaction if still active
    TReadTransaction(const TReadTransaction &) = delete;
    TReadTransaction &operator=(const TReadTransaction &) = delete;

    bool Active() const { return m_handle != 0; }

    // The contents of a blob of a row this transaction read. Throws AppError.
    QByteArray ReadBlob(quint64 id) const;

    // What its owner does when the connection is about to close: keepValues
    // is true when the connection closes for a while (a backup or restore)
    // and false when it closes for good. Called once, by Closing.
    void SetBeforeEnd(std::function<void(bool keepValues)> beforeEnd);
    // Lets the owner finish (see SetBeforeEnd).
    void Closing(bool keepValues);
    // Ends the transaction (its blob ids mean nothing afterwards).
    void End();

    unsigned attachment() const { return m_attachment; }
    unsigned &handle() { return m_handle; }

private:
    unsigned m_attachment;
    unsigned m_handle = 0;
    std::function<void(bool)> m_beforeEnd;
};

// One SELECT, prepared and opened in a read transaction; Fetch moves to the
// next row, whose values are read by column.
class TResultCursor
{
public:
    // How a column's values are read.
    enum class Kind {
        Text,     // CHAR and VARCHAR, as their UTF-8 bytes (CHAR with its padding)
        Whole,    // integers without scale
        Real,     // floating point and scaled integers
        Date,     // Julian day
        Time,     // milliseconds of the day
        Stamp,    // Julian day and milliseconds of the day
        Boolean,
        Blob,     // the blob's id
        Other,    // arrays: read as null
    };

    // Prepares the statement. Throws AppError with the database's error text.
    TResultCursor(std::shared_ptr<TReadTransaction> transaction, const QString &sql);
    ~TResultCursor();
    TResultCursor(const TResultCursor &) = delete;
    TResultCursor &operator=(const TResultCursor &) = delete;

    int ColumnCount() const;
    QStringList ColumnNames() const;
    Kind ColumnKind(int column) const;
    // The table and its field a column reads; empty for a value the
    // statement computes.
    QString ColumnTable(int column) const;
    QString ColumnField(int column) const;

    // Runs the prepared statement; the engine may do much of its work here
    // (a sort). Throws AppError. The cursor may then move to another thread:
    // one thread at a time uses it.
    void Execute();
    // Runs the statement again in another transaction of the same
    // connection, with these texts for its parameters ("?"), in order; the
    // rows of the run before are given up. Preparing costs the engine much
    // more than running for a statement with a long IN list. Throws AppError.
    void Execute(std::shared_ptr<TReadTransaction> transaction, const QList<QByteArray> &parameters);
    // Gives up the rows and lets the transaction go; Execute runs again.
    void Close();
    // Forgets the statement without asking the engine: its connection is
    // gone, and the statement with it.
    void Abandon();
    // Moves to the next row; false after the last. A row that cannot be read
    // throws AppError.
    bool Fetch();

    bool IsNull(int column) const;
    QByteArrayView Text(int column) const;
    qint64 Whole(int column) const;
    double Real(int column) const;
    qint64 Date(int column) const;
    int Time(int column) const;
    qint64 StampDate(int column) const;
    int StampTime(int column) const;
    bool Boolean(int column) const;
    quint64 BlobId(int column) const;
    // The contents of the row's blob, read now. Throws AppError.
    QByteArray BlobContents(int column) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
