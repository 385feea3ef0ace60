#pragma once

#include <QByteArray>
#include <QString>

// The text of an import file: UTF-8 with or without a byte order mark,
// UTF-16 (little or big endian, with or without a mark) and Windows-1252
// are read; anything else throws AppError naming what was found.
namespace ImportText {

// The largest file the import reads.
constexpr qint64 MaxFileBytes = 100 * 1024 * 1024;

// The name of the encoding the text was found in ("UTF-8", "UTF-16",
// "Windows-1252") when given.
QString Decode(const QByteArray &bytes, QString *encoding = nullptr);

// Reads and decodes the file; a missing, unreadable, empty or too large
// file throws AppError.
QString ReadFile(const QString &path, QString *encoding = nullptr);

} // namespace ImportText
