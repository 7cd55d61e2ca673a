#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/logger.h>

namespace vormelle {

// Every module logs under its own name ("root", "show_control", "output.web_backend", ...). All module loggers
// share one set of sinks, so sinks added later (standard output, the log file, a test's capture) reach loggers
// made earlier. Until a sink is added, records go nowhere.
std::shared_ptr<spdlog::logger> module_logger(const std::string& name);

// A module's name as a template argument, so each module names its logger once.
template <std::size_t N> struct LoggerName {
    char text[N];
    constexpr LoggerName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// The module logger `Name`, made on first use and kept. The modules' shared accessors are in log_modules.h
// (`show_log()->info(...)`); a file of its own may also write `module_log<"root">()->warn(...)`.
template <LoggerName Name> const std::shared_ptr<spdlog::logger>& module_log()
{
    static const std::shared_ptr<spdlog::logger> instance = module_logger(Name.text);
    return instance;
}

void add_log_sink(const spdlog::sink_ptr& sink);
void remove_log_sink(const spdlog::sink_ptr& sink);

// The record layout of every sink: "2026-12-15 20:01:02,345 INFO root: message".
std::unique_ptr<spdlog::formatter> make_log_formatter();

// Adds standard output, then opens "vormelle.log" for appending in the first candidate directory that can be
// created and opened. Logs the start line and where the file is (or a warning when there is none). Returns the
// log file used.
std::optional<std::filesystem::path> setup_logging(const std::vector<std::filesystem::path>& candidate_dirs);

// The candidates of the control process: "logs" in the application directory, then "logs" in the working
// directory.
std::vector<std::filesystem::path> default_log_dirs();

} // namespace vormelle
