#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private Firebird server for a test: a folder of its own used as the
// server's root (links to the installed engine, its own configuration and a
// copy of the security database with the program's administrator password),
// listening on a free loopback port; stopped when the object goes (also when
// the test fails). The system's own server is not touched.
class FirebirdServer
{
public:
    FirebirdServer();
    ~FirebirdServer();

    // Empty when the server runs; otherwise why it does not.
    QString skipReason() const { return m_skipReason; }
    int port() const { return m_port; }

    // A folder for databases on the server, and a database location
    // (DataLocation) naming it through the server.
    QString dataFolder() const;
    QString location() const; // "127.0.0.1/port:/folder/"

    // Ends the server as a crash or a stopped service would.
    void stop();
    // Starts it again after stop(), on the same port and folders.
    bool start();

private:
    bool prepare();
    bool waitUntilListening();

    QTemporaryDir m_root;
    QTemporaryDir m_data;
    QProcess m_server;
    int m_port = 0;
    QString m_skipReason;
};
