#pragma once

#include <QObject>

class QSocketNotifier;

// The signals with which a session ends a program - SIGTERM at logout or
// shutdown, SIGINT, SIGHUP - delivered through the event loop: the handler
// only writes the signal's number into a pipe whose other end the event loop
// watches, and Received follows there.
//
// The handler never calls on into one it replaced. The database client
// library installs handlers of its own for SIGINT and SIGTERM at its first
// attach (a failed one included; later attaches leave them), and calls the
// handler it finds then from its own. Its handler shuts the library's engine
// down and leaves the program running with every later statement failing
// ("invalid database handle"), so Install runs again once the data module
// has tried to open the connection. One object at a time.
class TSessionSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handler.
    explicit TSessionSignals(QObject *parent = nullptr);
    // Puts back the handlers found when the object was made.
    ~TSessionSignals() override;

    // Makes the object's handler the one handler of the three signals
    // again, in place of any installed since.
    void Install();

signals:
    void Received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
