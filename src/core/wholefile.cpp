/*
 * Writes through QSaveFile, which replaces the target only on commit, then reopens the file and
 * compares it with the bytes. Each failure stops at once with that file's errorString, or a fixed
 * text when the read-back differs; a null error just drops the reason.
 */
#include "core/wholefile.h"

#include <QFile>
#include <QSaveFile>

bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // The bytes wait in a buffer until flushed; the flush meets a full disk.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        // Discards the temporary file, so the old content stays.
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        return fail(written.errorString());
    if (written.readAll() != bytes)
        return fail(QStringLiteral("What was written does not read back whole; the disk may be full."));
    return true;
}
