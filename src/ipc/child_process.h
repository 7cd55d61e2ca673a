#pragma once

#include "ipc/message_pipe.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vormelle::ipc {

// A child process started fresh (posix_spawn, never a bare fork of a threaded parent). The destructor kills and
// reaps a child that is still running, so no zombie outlives its owner.
class ChildProcess {
public:
    // Starts `program` (a path) with `arguments`. `inherited_fd` stays open in the child under the same number; every
    // other descriptor of the parent opened close-on-exec stays behind. Throws std::system_error on failure.
    static std::unique_ptr<ChildProcess> start(
        const std::string& program, const std::vector<std::string>& arguments, int inherited_fd = -1);

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t pid() const { return m_pid; }
    bool running();
    // Waits at most `timeout` for the child to end; its exit status (128 + signal number when killed by a signal),
    // or nothing while it still runs.
    std::optional<int> wait_for(std::chrono::milliseconds timeout);
    // Asks politely (SIGTERM), then forces (SIGKILL) after `grace`. Returns the exit status.
    int terminate(std::chrono::milliseconds grace = std::chrono::milliseconds(1000));

private:
    explicit ChildProcess(pid_t pid)
        : m_pid(pid)
    {
    }
    std::optional<int> reap(bool block);

    pid_t m_pid = -1;
    std::optional<int> m_exit_status;
};

struct ChildWithPipe {
    std::unique_ptr<ChildProcess> process;
    std::unique_ptr<MessagePipe> pipe;
};

// Starts `program` with `arguments` followed by "--pipe-fd N", where N is the child's end of a fresh socket pair;
// returns the child and the parent's end.
ChildWithPipe start_child_with_pipe(const std::string& program, std::vector<std::string> arguments);

} // namespace vormelle::ipc
