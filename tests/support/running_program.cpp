/*
 * Keeps one project program running, with a pipe to its standard input, a pipe from its standard
 * output, and standard error sent to a file. read_line buffers output in m_pending and hands out
 * whole lines before a deadline, and write_line writes one line to the input pipe. finish closes
 * the input and then calls wait_for_exit, which polls waitpid without blocking and caches the
 * status in m_exit_status, so later calls and send_signal see the program as ended. The destructor
 * calls finish and kills the program if it outlives that wait.
 */
#include "support/running_program.h"

#include "support/run_program.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vormelle::testing {

RunningProgram::RunningProgram(
    const std::string& program, const std::vector<std::string>& arguments, const std::filesystem::path& error_file)
{
    ::signal(SIGPIPE, SIG_IGN);
    std::array<int, 2> in {}, out {};
    if (::pipe2(in.data(), O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (::pipe2(out.data(), O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child opens the file itself as descriptor 2 and truncates any earlier content.
    posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    const std::string path = program_path(program);
    std::vector<std::string> storage { path };
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Unlike run_program, the child inherits the current environment unchanged.
    const int spawned = ::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_input = in[1];
    m_output = out[0];
    if (spawned != 0) {
        ::close(m_input);
        ::close(m_output);
        throw std::runtime_error("cannot start " + path);
    }
}

RunningProgram::~RunningProgram()
{
    // finish gives the program five seconds after its input closes; only then is it killed with
    // SIGKILL and reaped, so no zombie outlives the object.
    if (!finish(std::chrono::seconds(5))) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    }
    if (m_output >= 0)
        ::close(m_output);
}

std::optional<std::string> RunningProgram::read_line(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Buffered lines are returned before any new read, so one read that brought several lines
        // serves several calls.
        if (const auto newline = m_pending.find('\n'); newline != std::string::npos) {
            std::string line = m_pending.substr(0, newline);
            m_pending.erase(0, newline + 1);
            return line;
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Once output has ended (m_output is -1), only complete buffered lines remain; a trailing
        // partial line without a newline is never returned.
        if (m_output < 0 || left.count() <= 0)
            return std::nullopt;
        pollfd waiting { m_output, POLLIN, 0 };
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        // An interrupted poll retries with the time left recomputed from the deadline, while a
        // timeout (0) or any other error gives nothing.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        std::array<char, 4096> buffer {};
        const ssize_t count = ::read(m_output, buffer.data(), buffer.size());
        // End of file or a read error closes the pipe; the loop then returns any complete line
        // still buffered, or else nothing.
        if (count <= 0) {
            ::close(m_output);
            m_output = -1;
            continue;
        }
        m_pending.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

void RunningProgram::write_line(const std::string& line)
{
    const std::string bytes = line + "\n";
    std::size_t written = 0;
    while (m_input >= 0 && written < bytes.size()) {
        const ssize_t count = ::write(m_input, bytes.data() + written, bytes.size() - written);
        // Partial writes resume where they stopped. Any error other than EINTR, such as EPIPE
        // after the program exited, drops the rest of the line without a report.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        written += static_cast<std::size_t>(count);
    }
}

std::optional<int> RunningProgram::finish(std::chrono::milliseconds limit)
{
    if (m_input >= 0) {
        ::close(m_input);
        m_input = -1;
    }
    return wait_for_exit(limit);
}

// A cached status means the program was already reaped, so its pid is not signalled.
bool RunningProgram::send_signal(int number) { return !m_exit_status && ::kill(m_pid, number) == 0; }

std::optional<int> RunningProgram::wait_for_exit(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_exit_status) {
        int status = 0;
        // WNOHANG returns 0 while the program runs. The loop sleeps 10 ms between checks until the
        // deadline, so a limit of 0 makes a single check.
        const pid_t reaped = ::waitpid(m_pid, &status, WNOHANG);
        if (reaped == m_pid) {
            // A program killed by SIGTERM (15) reports 143.
            m_exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (reaped < 0 && errno != EINTR)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_exit_status;
}

} // namespace vormelle::testing
