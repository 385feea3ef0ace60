/*
 * Runs a private Firebird server for tests. The constructor prepares a temporary root: links to
 * the installed engine, a configuration bound to a free loopback port, and a copy of the security
 * database whose SYSDBA password is set through an embedded isql session. It then starts the
 * server with FIREBIRD, FIREBIRD_LOCK and FIREBIRD_TMP pointing at that root. Most failing steps
 * record why in m_skipReason instead of throwing. stop and start can be called again to cut off
 * the server and bring it back on the same port and folders, and the destructor stops it.
 */
#include "common/firebirdserver.h"

#include "core/dbaccount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const QString EngineFolder = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString ServerProgram = QStringLiteral("/usr/sbin/firebird");
const QString SecurityDatabase = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");

// A loopback port nobody listens on now.
int freePort()
{
    // Binding to port 0 lets the kernel choose an unused port, which getsockname reads back. The
    // result stays 0 if either call fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool listening(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A successful connect means the server accepts on the port; each probe opens and closes a
    // fresh socket.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}
} // namespace

FirebirdServer::FirebirdServer()
{
    if (prepare())
        start();
}

bool FirebirdServer::start()
{
    m_server.setProgram(ServerProgram);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_root.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), m_root.filePath(QStringLiteral("tmp")));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start();
    // Both the process and its port have to come up. A server that exits early ends the wait at
    // once through the state check in waitUntilListening.
    if (m_server.waitForStarted(10000) && waitUntilListening())
        return true;
    // With MergedChannels the server's messages share one channel, so readAll gathers whatever it
    // printed before it failed.
    m_skipReason = QStringLiteral("the private server did not start: %1")
                       .arg(QString::fromLocal8Bit(m_server.readAll()));
    return false;
}

FirebirdServer::~FirebirdServer()
{
    stop();
}

bool FirebirdServer::prepare()
{
    if (!QFile::exists(ServerProgram) || !QFile::exists(SecurityDatabase)) {
        m_skipReason = QStringLiteral("no Firebird server is installed (firebird3.0-server)");
        return false;
    }
    const QDir root(m_root.path());
    // Links the engine's plugins, libraries and message file into the root, so FIREBIRD can point
    // at the root as the server's home.
    for (const char *part : {"plugins", "intl", "lib", "UDF", "include", "firebird.msg", "plugins.conf"})
        QFile::link(QDir(EngineFolder).filePath(QLatin1String(part)), root.filePath(QLatin1String(part)));
    root.mkpath(QStringLiteral("lock"));
    root.mkpath(QStringLiteral("tmp"));
    const QString security = root.filePath(QStringLiteral("security3.fdb"));
    // Works on a copy, so the password set below changes only this server's security database and
    // not the system's.
    if (!QFile::copy(SecurityDatabase, security)) {
        m_skipReason = QStringLiteral("the security database cannot be read");
        return false;
    }
    // Gives the owner read and write access, whatever permissions the copy carried, so the server
    // and isql can change it.
    QFile::setPermissions(security, QFile::ReadOwner | QFile::WriteOwner);
    m_port = freePort();
    QFile config(root.filePath(QStringLiteral("firebird.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                "SecurityDatabase = %2\n")
                     .arg(m_port)
                     .arg(security)
                     .toUtf8());
    config.close();

    // The administrator's password, set with an embedded connection to the
    // server's own security database before the server runs.
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), root.filePath(QStringLiteral("tmp")));
    isql.setProcessEnvironment(env);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // isql-fb opens the security database file directly through the embedded engine, so it runs
    // before the server starts and needs the same FIREBIRD environment.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QLatin1String(DatabaseUser), security});
    isql.write(QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n")
                   .arg(QLatin1String(DatabasePassword))
                   .toUtf8());
    // Closing the write channel gives isql end of input after the statements written above.
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000) || isql.exitCode() != 0) {
        m_skipReason = QStringLiteral("the server's password could not be set: %1")
                           .arg(QString::fromLocal8Bit(isql.readAll()));
        return false;
    }
    return true;
}

bool FirebirdServer::waitUntilListening()
{
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms for up to 10 seconds. A server process that has already ended fails at
    // once instead of waiting out the time.
    while (waited.elapsed() < 10000) {
        if (listening(m_port))
            return true;
        if (m_server.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(50);
    }
    return false;
}

QString FirebirdServer::dataFolder() const
{
    return m_data.path() + QLatin1Char('/');
}

QString FirebirdServer::location() const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(dataFolder());
}

void FirebirdServer::stop()
{
    // Returns at once when no server runs, so calling stop after a failed start, or twice, does
    // nothing.
    if (m_server.state() == QProcess::NotRunning)
        return;
    // Sends SIGTERM first so the server can shut down normally; if it has not exited after 3
    // seconds, it is killed and waited on for up to 3 more.
    m_server.terminate();
    if (!m_server.waitForFinished(3000)) {
        m_server.kill();
        m_server.waitForFinished(3000);
    }
}
