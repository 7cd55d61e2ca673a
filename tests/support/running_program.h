#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vormelle::testing {

// One of the project's programs running beside the test, talked to through its standard input and output, for
// end-to-end tests that must act between its answers. Standard error goes to a file, so a chatty log never fills a
// pipe nobody reads. The destructor kills a program that is still running.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
        const std::filesystem::path& standard_error_file);
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram();

    // The next line of standard output without its line feed, or nothing when none came in time or the output
    // ended.
    std::optional<std::string> read_line(std::chrono::milliseconds limit = std::chrono::seconds(10));
    void write_line(const std::string& line);
    // Closes standard input and waits for the exit status (128 + signal when killed); nothing when it still runs
    // after `limit`.
    std::optional<int> finish(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Sends a signal (SIGTERM, SIGINT) to the program; false when it has already ended.
    bool send_signal(int number);
    // Waits for the exit status with standard input left open; nothing when it still runs after `limit`.
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_pending;
    std::optional<int> m_exit_status;
};

} // namespace vormelle::testing
