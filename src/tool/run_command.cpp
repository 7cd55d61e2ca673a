// "vormelle-tool run FILE [--screen N] [--no-window]": runs a show without the console, driven one command a line
// from standard input (a rehearsal from a script, a second machine, tests). Each command prints one JSON state line.

#include "core/dispatcher.h"
#include "core/logging.h"
#include "output/projection_child.h"
#include "tool/run_session.h"
#include "tool/tool_command.h"

#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_sinks.h>

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>

namespace vormelle::tool {
namespace {

    struct RunOptions {
        std::string file;
        int screen = 0;
        bool no_window = false;
    };

    // Standard input read in pieces so that the projection window's keys are handled while no command comes.
    class LineReader {
    public:
        // A complete line, or nothing after `timeout_ms` without one. `ended` turns true at the end of input.
        std::optional<std::string> next(int timeout_ms, bool& ended)
        {
            for (;;) {
                if (const auto newline = m_buffer.find('\n'); newline != std::string::npos) {
                    std::string line = m_buffer.substr(0, newline);
                    m_buffer.erase(0, newline + 1);
                    return line;
                }
                if (m_ended) {
                    ended = true;
                    if (m_buffer.empty())
                        return std::nullopt;
                    return std::exchange(m_buffer, {});
                }
                pollfd input { STDIN_FILENO, POLLIN, 0 };
                if (::poll(&input, 1, timeout_ms) <= 0)
                    return std::nullopt;
                std::array<char, 4096> chunk {};
                const ssize_t count = ::read(STDIN_FILENO, chunk.data(), chunk.size());
                if (count <= 0)
                    m_ended = true;
                else
                    m_buffer.append(chunk.data(), static_cast<std::size_t>(count));
            }
        }

    private:
        std::string m_buffer;
        bool m_ended = false;
    };

    // State lines go to the original standard output only; everything else that would print there (this
    // process's log, the projection process's own output) is sent to standard error, so a reader of the state
    // lines never meets anything but JSON.
    class StateOutput {
    public:
        StateOutput()
            : m_fd(::dup(STDOUT_FILENO))
        {
            std::cout.flush();
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
        }
        StateOutput(const StateOutput&) = delete;
        StateOutput& operator=(const StateOutput&) = delete;
        ~StateOutput()
        {
            std::cout.flush();
            ::dup2(m_fd, STDOUT_FILENO);
            ::close(m_fd);
        }

        void print(const nlohmann::ordered_json& state) const
        {
            const std::string line
                = state.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
            std::size_t written = 0;
            while (written < line.size()) {
                const ssize_t count = ::write(m_fd, line.data() + written, line.size() - written);
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0)
                    return;
                written += static_cast<std::size_t>(count);
            }
        }

    private:
        int m_fd;
    };

    void run_show(const RunOptions& options)
    {
        const StateOutput output;
        auto log_sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        log_sink->set_formatter(make_log_formatter());
        log_sink->set_level(spdlog::level::info);
        add_log_sink(log_sink);
        auto dispatcher = std::make_shared<ManualDispatcher>();
        auto show = std::make_unique<ShowController>(dispatcher);
        try {
            import_script(*show, options.file);
        } catch (const std::exception& error) {
            throw ToolError("Cannot import " + options.file + ": " + error.what());
        }

        ProjectionChild child;
        if (!options.no_window)
            child = start_projection_process(options.screen);
        show->initialize(child.pipe);
        output.print(show_state_line(*show));

        LineReader reader;
        bool ended = false;
        bool quit = false;
        while (!quit && !ended) {
            dispatcher->drain();
            const auto line = reader.next(30, ended);
            if (!line)
                continue;
            dispatcher->drain();
            output.print(run_show_command(*show, *line, quit));
        }
        graceful_shutdown(child);
        show->stop_listener();
        dispatcher->drain();
        remove_log_sink(log_sink);
    }

    void setup_run(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("run",
            "Run a show without the console: import FILE (a script document), open the projection window on a "
            "display, then read commands from standard input, one a line: next, prev, first, last, goto N, "
            "blackout, panic, pause, resume, send, lock, unlock, quit. After each one a JSON line gives the state. "
            "The end of input or quit closes the projection window.");
        auto options = std::make_shared<RunOptions>();
        command->add_option("FILE", options->file, "The script document to run")->required();
        command->add_option("--screen", options->screen, "Projection display index")->capture_default_str();
        command->add_flag("--no-window", options->no_window, "Run without the projection window");
        command->callback([options] { run_show(*options); });
    }

    const CommandRegistrar registrar(setup_run);

} // namespace
} // namespace vormelle::tool
