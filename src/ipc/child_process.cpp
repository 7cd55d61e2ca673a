/*
 * Starts child programs with posix_spawn and tracks each one until its exit status is collected.
 * reap is the only place that calls waitpid, and it keeps the first status it obtains, so running,
 * wait_for, terminate and the destructor all go through it and this object never waits on its pid
 * twice. start_child_with_pipe combines this with make_socket_pair: the child's socket end is
 * named on the command line, inherited across exec, and then closed in the parent.
 */
#include "ipc/child_process.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vormelle::ipc {

std::unique_ptr<ChildProcess> ChildProcess::start(
    const std::string& program, const std::vector<std::string>& arguments, int inherited_fd)
{
    // argv[0] is the program path itself, followed by the arguments; storage owns the strings so
    // the pointers in argv stay valid until posix_spawn returns.
    std::vector<std::string> storage { program };
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : storage)
        argv.push_back(argument.data());
    // posix_spawn expects argv to end with a null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Duplicating a descriptor onto itself clears its close-on-exec flag in the child only.
    if (inherited_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inherited_fd, inherited_fd);
    pid_t pid = -1;
    // The parent's environment is passed on unchanged; posix_spawn returns its error number
    // instead of setting errno.
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "cannot start " + program);
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess()
{
    // With no status kept, the child may still run; SIGKILL cannot be caught, so the blocking reap
    // that follows returns, and a child that already ended is simply collected.
    if (!m_exit_status) {
        ::kill(m_pid, SIGKILL);
        reap(true);
    }
}

std::optional<int> ChildProcess::reap(bool block)
{
    if (m_exit_status)
        return m_exit_status;
    int status = 0;
    pid_t done = 0;
    do {
        // With WNOHANG a running child makes waitpid return 0, which leaves the status empty; only
        // an interrupted call is retried.
        done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == m_pid)
        m_exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    else if (done < 0)
        m_exit_status = -1; // Already reaped elsewhere: nothing left to wait for.
    return m_exit_status;
}

bool ChildProcess::running() { return !reap(false).has_value(); }

std::optional<int> ChildProcess::wait_for(std::chrono::milliseconds timeout)
{
    // The steady clock keeps changes to the wall clock from stretching or cutting the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto status = reap(false))
            return status;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        // Polling every 5 ms means the status can arrive up to that late; a zero timeout still
        // checks once.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int ChildProcess::terminate(std::chrono::milliseconds grace)
{
    if (auto status = reap(false))
        return *status;
    ::kill(m_pid, SIGTERM);
    if (auto status = wait_for(grace))
        return *status;
    ::kill(m_pid, SIGKILL);
    return reap(true).value_or(-1);
}

ChildWithPipe start_child_with_pipe(const std::string& program, std::vector<std::string> arguments)
{
    // Both ends are close-on-exec; start makes only child_end inheritable.
    const auto [parent_end, child_end] = make_socket_pair();
    arguments.push_back("--pipe-fd");
    arguments.push_back(std::to_string(child_end));
    auto parent_pipe = std::make_unique<MessagePipe>(parent_end);
    std::unique_ptr<ChildProcess> process;
    try {
        process = ChildProcess::start(program, arguments, child_end);
    } catch (...) {
        ::close(child_end);
        throw;
    }
    ::close(child_end);
    return { std::move(process), std::move(parent_pipe) };
}

} // namespace vormelle::ipc
