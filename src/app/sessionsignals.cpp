/*
 * Delivers SIGTERM, SIGINT and SIGHUP through the event loop. The handler writes each signal's
 * number as one byte into a non-blocking pipe, and a socket notifier on the read end calls
 * readPipe, which emits one Received per byte. The pipe is made once per process and kept for
 * later objects. Each object records the handlers in place when it is made and its destructor puts
 * them back. If the pipe cannot be made, no notifier exists and Install and the destructor do
 * nothing.
 */
#include "app/sessionsignals.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> SessionSignals = {SIGTERM, SIGINT, SIGHUP};

// A signal handler reaches nothing but these.
int pipeEnds[2] = {-1, -1};
std::array<struct sigaction, SessionSignals.size()> previousActions;

void onSignal(int number)
{
    // write may change errno, and the code the signal interrupted may be about to read it, so the
    // handler restores it before returning.
    const int savedErrno = errno;
    const char byte = char(number);
    // A full pipe holds enough signals already.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

void drainPipe()
{
    char bytes[16];
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
}

} // namespace

TSessionSignals::TSessionSignals(QObject *parent) : QObject(parent)
{
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("No pipe for the session's signals: %s", strerror(errno));
        return;
    }
    // Left by an earlier object: those signals were answered or are stale.
    drainPipe();
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TSessionSignals::readPipe);

    // These are recorded before Install replaces them, so the destructor restores the handlers
    // that were there before this object.
    for (std::size_t i = 0; i < SessionSignals.size(); ++i)
        ::sigaction(SessionSignals[i], nullptr, &previousActions[i]);
    Install();
}

void TSessionSignals::Install()
{
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : SessionSignals)
        ::sigaction(number, &action, nullptr);
}

TSessionSignals::~TSessionSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < SessionSignals.size(); ++i)
        ::sigaction(SessionSignals[i], &previousActions[i], nullptr);
}

void TSessionSignals::readPipe()
{
    char bytes[16];
    ssize_t count;
    // Reads until the non-blocking pipe is empty, so several signals that arrive before one
    // notifier wakeup each give a Received, in arrival order.
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            emit Received(int(bytes[i]));
}
