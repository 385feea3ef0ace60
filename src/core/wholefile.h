#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes as the whole new content of a file: into a temporary file
// that then takes the file's place, so that a reader finds the old content or
// the new one, never a part. The write is good only when every byte reached
// the file and reads back the same: a full disk can otherwise leave an empty
// file behind a write that looked good. False, with the reason in error,
// when it is not.
bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error);
