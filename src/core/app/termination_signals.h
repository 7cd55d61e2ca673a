#pragma once

#include <optional>
#include <signal.h>

namespace vormelle {

// SIGTERM and SIGINT (logout, shutdown, Ctrl+C in a terminal) caught for the life of the object, so a program can
// close the way its operator would instead of ending on the spot. The handler only writes the signal's number to a
// pipe; the program watches descriptor() in its own loop and calls take() there, on its own thread. One object at a
// time per process; the destructor puts the previous handlers back.
class TerminationSignals {
public:
    TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
    ~TerminationSignals();

    // Readable while a caught signal waits to be taken.
    int descriptor() const { return m_read; }
    // The next caught signal's number without waiting; nothing when none came.
    std::optional<int> take();

    // "SIGTERM", "SIGINT", or "signal" for any other number.
    static const char* name(int number);

private:
    int m_read = -1;
    int m_write = -1;
    struct sigaction m_previous_terminate { };
    struct sigaction m_previous_interrupt { };
};

} // namespace vormelle
