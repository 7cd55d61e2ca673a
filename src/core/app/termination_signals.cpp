/*
 * Turns SIGTERM and SIGINT into bytes on a pipe: the constructor makes the pipe and installs the
 * handler, the handler writes each caught signal's number into it, and take() reads them back on
 * the caller's own thread. The handler finds the write end through a process-wide atomic, which
 * the destructor clears only after the previous handlers are back.
 */
#include "core/app/termination_signals.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace vormelle {

namespace {

    std::atomic<int> signal_pipe { -1 };

    void on_termination_signal(int number)
    {
        // Only async-signal-safe calls here: one byte into the pipe, errno as it was.
        const int saved = errno;
        const int target = signal_pipe.load();
        if (target >= 0) {
            const auto byte = static_cast<unsigned char>(number);
            [[maybe_unused]] const ssize_t written = ::write(target, &byte, 1);
        }
        errno = saved;
    }

} // namespace

TerminationSignals::TerminationSignals()
{
    int ends[2] { -1, -1 };
    // Non-blocking, so a full pipe drops the byte instead of stalling the handler, and take()
    // returns at once when the pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot create the signal pipe");
    m_read = ends[0];
    m_write = ends[1];
    signal_pipe = m_write;
    struct sigaction action { };
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_previous_terminate);
    ::sigaction(SIGINT, &action, &m_previous_interrupt);
}

TerminationSignals::~TerminationSignals()
{
    ::sigaction(SIGTERM, &m_previous_terminate, nullptr);
    ::sigaction(SIGINT, &m_previous_interrupt, nullptr);
    // Cleared only after the old handlers are restored, so no handler can write to a descriptor
    // number that is about to be closed and possibly reused.
    signal_pipe = -1;
    ::close(m_read);
    ::close(m_write);
}

std::optional<int> TerminationSignals::take()
{
    unsigned char byte = 0;
    for (;;) {
        const ssize_t count = ::read(m_read, &byte, 1);
        if (count == 1)
            return static_cast<int>(byte);
        // A read cut short by a signal is retried; EAGAIN on the empty pipe, or end of file, gives
        // nothing.
        if (count < 0 && errno == EINTR)
            continue;
        return std::nullopt;
    }
}

const char* TerminationSignals::name(int number)
{
    switch (number) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    default:
        return "signal";
    }
}

} // namespace vormelle
