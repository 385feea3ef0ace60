// Creates the program's database file from its schema:
//   zorvant-createdb <path to zorvantdb.fdb>
// An existing file is left as it is. A path with a server part
// ("host/port:/path/zorvantdb.fdb") creates the database on that server.
#include "createdatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zorvant-createdb <database file>\n");
        return 2;
    }
    const QString path = args[1];
    if (!CreateDatabase::isRemote(path) && QFileInfo::exists(path)) {
        std::printf("%s exists; left as it is.\n", qPrintable(path));
        return 0;
    }
    QString error;
    if (!CreateDatabase::create(path, &error)) {
        std::fprintf(stderr, "Cannot create %s:\n%s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    std::printf("Created %s\n", qPrintable(path));
    return 0;
}
