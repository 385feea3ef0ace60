// Holds the single-instance guard of the name given on the command line until
// its standard input closes or it is killed.
#include "app/singleinstance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const TSingleInstance guard(QCoreApplication::arguments().value(1));
    std::printf(guard.AnotherInstanceRunning() ? "refused\n" : "locked\n");
    std::fflush(stdout);
    std::getchar();
    return 0;
}
