#pragma once

#include <QObject>

class QSocketNotifier;

// The signals with which a session ends a program - SIGTERM at logout or
// shutdown, SIGINT, SIGHUP - delivered through the event loop: the handler
// only writes the signal's number into a pipe whose other end the event loop
// watches, and Received follows there.
//
// Creating the object makes its handler the only one of these signals;
// destroying it puts back the ones it found. The database client library
// installs handlers of its own for SIGINT and SIGTERM at its first attach
// (failed attaches included) and chains any handler it finds then, so the
// object is created after the data module has opened the connection, and
// its handler never calls on into the library's: the library's would shut
// its engine down, leaving every later statement without a connection.
// One object at a time.
class TSessionSignals : public QObject
{
    Q_OBJECT
public:
    explicit TSessionSignals(QObject *parent = nullptr);
    ~TSessionSignals() override;

signals:
    void Received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
