/*
 * Starts a built program with posix_spawn over three pipes, feeds its standard input and collects
 * both output streams until it ends. program_path resolves a name against VORMELLE_BIN_DIR.
 * run_program merges the caller's environment over the current one, spawns the program, then runs
 * one poll loop that writes input as the pipe accepts it and reads output and error as they
 * arrive. Because of that loop, a child blocked on a full pipe cannot deadlock the test. A program
 * killed by a signal reports 128 plus the signal number.
 */
#include "support/run_program.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vormelle::testing {

std::string program_path(const std::string& program) { return std::string(VORMELLE_BIN_DIR) + "/" + program; }

namespace {

    void make_pipe(std::array<int, 2>& ends)
    {
        // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 actions give the child
        // copies on 0, 1 and 2, and those copies do not carry the flag.
        if (::pipe2(ends.data(), O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
    }

} // namespace

ProgramResult run_program(const std::string& program, const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment, const std::string& standard_input)
{
    // A program that exits without reading its input must not kill the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    std::array<int, 2> in {}, out {}, err {};
    make_pipe(in);
    make_pipe(out);
    make_pipe(err);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    const std::string path = program_path(program);
    // argv[0] is the full path, followed by the arguments; argv points into argv_storage, which
    // must stay alive until the spawn.
    std::vector<std::string> argv_storage { path };
    argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argv_storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::map<std::string, std::string> merged;
    // Each current entry is split at its first '=', so values may themselves contain '='. An entry
    // without '=' gets an empty value. Caller entries then replace same-named ones, and the map
    // emits the result sorted by name.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        merged[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment)
        merged[name] = value;
    std::vector<std::string> env_storage;
    for (const auto& [name, value] : merged)
        env_storage.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : env_storage)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    // After spawning, the parent drops the child's ends of all three pipes; otherwise reads on out
    // and err would never see end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("cannot start " + path);
    }

    ProgramResult result;
    std::size_t input_written = 0;
    int input_fd = in[1];
    // With no input, the write end is closed at once, so the child's first read on standard input
    // sees end of file.
    if (standard_input.empty()) {
        ::close(input_fd);
        input_fd = -1;
    }
    bool out_open = true, err_open = true;
    // The loop ends only once both output pipes have hit end of file or an error. Pending input is
    // not waited for.
    while (out_open || err_open) {
        std::vector<pollfd> fds;
        if (out_open)
            fds.push_back({ out[0], POLLIN, 0 });
        if (err_open)
            fds.push_back({ err[0], POLLIN, 0 });
        if (input_fd >= 0)
            fds.push_back({ input_fd, POLLOUT, 0 });
        // EINTR falls through with no revents set, so the loop simply polls again; any other poll
        // failure abandons reading and goes straight to reaping.
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        for (const auto& entry : fds) {
            if (entry.revents == 0)
                continue;
            if (entry.fd == input_fd) {
                const ssize_t written
                    = ::write(input_fd, standard_input.data() + input_written, standard_input.size() - input_written);
                if (written > 0)
                    input_written += static_cast<std::size_t>(written);
                // A failed write (EPIPE once the child closed its input, now that SIGPIPE is
                // ignored) or writing the last byte closes the pipe, so the child sees end of
                // file.
                if (written < 0 || input_written == standard_input.size()) {
                    ::close(input_fd);
                    input_fd = -1;
                }
                continue;
            }
            std::array<char, 4096> buffer {};
            // A read of zero (end of file, including after POLLHUP) or an error marks that stream
            // closed.
            const ssize_t count = ::read(entry.fd, buffer.data(), buffer.size());
            std::string& target = entry.fd == out[0] ? result.standard_output : result.standard_error;
            if (count > 0) {
                target.append(buffer.data(), static_cast<std::size_t>(count));
            } else {
                (entry.fd == out[0] ? out_open : err_open) = false;
            }
        }
    }
    if (input_fd >= 0)
        ::close(input_fd);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // An exit code of 3 stays 3, while death by SIGKILL (9) gives 137.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace vormelle::testing
