#pragma once

#include <QRegularExpression>
#include <QString>

// Whether a database path names a server's database ("host:/path",
// "host/port:/path", as the server sees the path) rather than a file that
// the program opens itself. A one-letter part before the colon is a drive,
// not a host.
inline bool IsServerDatabase(const QString &path)
{
    static const QRegularExpression server(QStringLiteral("^[^/:]{2,}(/[^:/]+)?:"));
    return server.match(path).hasMatch();
}
