// "vormelle-tool run FILE [--screen N] [--no-window] [--web [--host H] [--port P] [--lan] [--public-url U]]
// [--osc [HOST:]PORT]": runs a show without the console, driven one command a line from standard input (a rehearsal
// from a script, a second machine, tests). FILE is a project, opened as the console opens it, or a script document,
// imported. Each command prints one JSON state line. With --web the web server runs beside the window (or alone),
// Audience Mode on; its links are printed first, the only place a LAN access token is ever written. With --osc a
// show-control desk drives the show over OSC as it drives the console, and each of its actions prints a state line
// too.

#include "control/osc_in.h"
#include "core/app/dispatcher.h"
#include "core/app/logging.h"
#include "core/app/termination_signals.h"
#include "output/projection_supervisor.h"
#include "output/web_backend.h"
#include "show/split_engine_splitter.h"
#include "tool/run_session.h"
#include "tool/tool_command.h"
#include "tool/tool_input.h"

#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_sinks.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <exception>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace vormelle::tool {
namespace {

    struct RunOptions {
        std::string file;
        int screen = 0;
        bool no_window = false;
        bool web = false;
        std::string host = "127.0.0.1";
        int port = 8080;
        bool lan = false;
        std::string public_url;
        std::string osc; // "[HOST:]PORT"; empty without OSC input
        // Which web options the command line gave: the others keep the opened project's values.
        bool host_given = false;
        bool port_given = false;
        bool public_url_given = false;
    };

    // Tells the command loop that work was posted from another thread (the OSC receiver), so it runs at once rather
    // than at the end of its wait for standard input.
    class Wakeup {
    public:
        Wakeup()
            : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
        {
            if (m_fd < 0)
                throw ToolError("Cannot create an event descriptor");
        }
        Wakeup(const Wakeup&) = delete;
        Wakeup& operator=(const Wakeup&) = delete;
        ~Wakeup() { ::close(m_fd); }

        int descriptor() const { return m_fd; }
        // Any thread.
        void signal() const
        {
            const std::uint64_t one = 1;
            if (::write(m_fd, &one, sizeof one) < 0)
                module_log<"root">()->debug("Wake-up not written");
        }
        void clear() const
        {
            std::uint64_t count = 0;
            if (::read(m_fd, &count, sizeof count) < 0 && errno != EAGAIN)
                module_log<"root">()->debug("Wake-up not read");
        }

    private:
        int m_fd;
    };

    // Standard input read in pieces so that the projection window's keys are handled while no command comes.
    class LineReader {
    public:
        // A complete line, or nothing after `timeout_ms` without one or as soon as `wakeup` is signalled. `ended`
        // turns true at the end of input.
        std::optional<std::string> next(int timeout_ms, bool& ended, const Wakeup& wakeup)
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
                std::array<pollfd, 2> waits { { { STDIN_FILENO, POLLIN, 0 }, { wakeup.descriptor(), POLLIN, 0 } } };
                if (::poll(waits.data(), waits.size(), timeout_ms) <= 0 || waits[1].revents != 0)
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

    // Starts the audience web server beside the window at the show's own address, changed where the command line
    // says so; the failure's text when it could not.
    std::optional<std::string> start_web(ShowController& show, const RunOptions& options)
    {
        const nlohmann::ordered_json stored = show.get_web_server_settings();
        const std::string host = options.host_given ? options.host : stored.value("host", options.host);
        const int port = options.port_given ? options.port : stored.value("port", options.port);
        const bool lan = options.lan || stored.value("lan", false);
        const std::string public_url
            = options.public_url_given ? options.public_url : stored.value("public_base_url", options.public_url);
        show.set_web_server_settings(host, port, lan, public_url);
        if (show.start_audience_web_server())
            return std::nullopt;
        const std::string error = show.web_server_error();
        return error.empty() ? std::string("the web backend is not ready") : error;
    }

    // The links an operator hands on: the projection page on this machine's network and the audience landing page
    // (public when a public address is set). They carry the access token of a LAN server.
    nlohmann::ordered_json web_links_line(const ShowController& show)
    {
        return {
            { "projection_url", show.web_projection_url(UrlScope::local) },
            { "audience_url", show.get_web_audience_url({}, UrlScope::external) },
        };
    }

    struct OscEndpoint {
        std::string host = "127.0.0.1";
        int port = 9000;
    };

    // "PORT" or "HOST:PORT" (the host is everything before the last colon).
    OscEndpoint parse_osc_endpoint(const std::string& text)
    {
        OscEndpoint endpoint;
        std::string port = text;
        if (const auto colon = text.rfind(':'); colon != std::string::npos) {
            endpoint.host = text.substr(0, colon);
            port = text.substr(colon + 1);
        }
        const auto [end, status] = std::from_chars(port.data(), port.data() + port.size(), endpoint.port);
        if (endpoint.host.empty() || port.empty() || status != std::errc() || end != port.data() + port.size()
            || endpoint.port < 1 || endpoint.port > 65535)
            throw ToolError("--osc takes [HOST:]PORT with a port between 1 and 65535, not " + text);
        return endpoint;
    }

    void run_show(const RunOptions& options)
    {
        const std::optional<OscEndpoint> osc
            = options.osc.empty() ? std::nullopt : std::optional<OscEndpoint>(parse_osc_endpoint(options.osc));
        const StateOutput output;
        auto log_sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        log_sink->set_formatter(make_log_formatter());
        log_sink->set_level(spdlog::level::info);
        add_log_sink(log_sink);
        auto dispatcher = std::make_shared<ManualDispatcher>();
        auto show = std::make_unique<ShowController>(dispatcher);
        attach_split_engine(*show);
        if (is_project_file(options.file)) {
            try {
                show->load_project(options.file);
            } catch (const std::exception& error) {
                throw ToolError("Cannot open " + options.file + ": " + error.what());
            }
        } else {
            require_readable_as_document(options.file);
            try {
                import_script(*show, options.file);
            } catch (const std::exception& error) {
                throw ToolError("Cannot import " + options.file + ": " + error.what());
            }
        }

        // SIGTERM or SIGINT ends the run as the end of input does: window closed, web server stopped. Caught from
        // before the first line is printed, since a script may signal as soon as it reads it.
        TerminationSignals termination;
        std::unique_ptr<ProjectionSupervisor> projection;
        if (!options.no_window)
            projection = ProjectionSupervisor::start(options.screen, ProjectionWindow::full_screen);
        show->initialize(projection ? projection->pipe() : nullptr);
        const auto stop_projection = [&projection] {
            if (projection)
                projection->stop();
        };
        // A projection window that ends during the run comes back with what it showed.
        const ProjectionSupervisor::Hooks projection_hooks {
            .restarted
            = [&show](std::shared_ptr<ipc::MessagePipe> pipe) { show->reattach_projection(std::move(pipe)); },
            .gave_up = [&show](const std::string& reason) { show->projection_unavailable(reason); },
            .wanted = {},
        };
        if (options.web) {
            const std::optional<std::string> problem = start_web(*show, options);
            if (problem) {
                stop_projection();
                show->stop_listener();
                remove_log_sink(log_sink);
                throw ToolError("Could not start the web server: " + *problem);
            }
            output.print(web_links_line(*show));
        }
        // Each OSC action runs on this thread, in arrival order between the commands of standard input, and prints
        // its state line as they do.
        const Wakeup wakeup;
        std::unique_ptr<control::OscInServer> osc_input;
        if (osc) {
            ShowController& running_show = *show;
            osc_input = std::make_unique<control::OscInServer>(osc->host, osc->port,
                [&running_show, &output, &wakeup, dispatcher](
                    const std::string& action, const std::string& address, const control::OscArguments& arguments) {
                    dispatcher->post([&running_show, &output, action, address, arguments] {
                        output.print(run_osc_action(running_show, action, address, arguments));
                    });
                    wakeup.signal();
                });
            try {
                osc_input->start();
            } catch (const std::exception& error) {
                stop_projection();
                show->stop_listener();
                show->stop_web_server();
                remove_log_sink(log_sink);
                throw ToolError(std::string("Could not start OSC input: ") + error.what());
            }
        }
        output.print(show_state_line(*show));

        LineReader reader;
        bool ended = false;
        bool quit = false;
        while (!quit && !ended) {
            if (const auto number = termination.take()) {
                module_log<"root">()->warn("{} received: stopping the run", TerminationSignals::name(*number));
                break;
            }
            dispatcher->drain();
            if (projection)
                projection->check(projection_hooks);
            const auto line = reader.next(30, ended, wakeup);
            wakeup.clear();
            if (!line)
                continue;
            dispatcher->drain();
            output.print(run_show_command(*show, *line, quit));
        }
        if (osc_input)
            osc_input->stop();
        stop_projection();
        show->stop_listener();
        show->stop_web_server();
        dispatcher->drain();
        remove_log_sink(log_sink);
    }

    void setup_run(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("run",
            "Run a show without the console: open FILE (a project in any of its formats, recognised by its content "
            "whatever its name, with its slides, translations, style and web settings) or import it (a script "
            "document), open the projection window on a display, then read commands from standard input, one a "
            "line: next, prev, first, last, goto N, split N (split the current slide at character N, the rest cut "
            "by the split engine), blackout, panic, pause, resume, send, lock, unlock, quit. After each one a JSON "
            "line gives the state. "
            "The end of input or quit closes the projection window.");
        auto options = std::make_shared<RunOptions>();
        command->add_option("FILE", options->file, "The project or script document to run")->required();
        command->add_option("--screen", options->screen, "Projection display index")->capture_default_str();
        command->add_flag("--no-window", options->no_window, "Run without the projection window");
        auto* web = command->add_flag("--web", options->web,
            "Also serve the browser projection and audience pages (Audience Mode on); a first JSON line gives "
            "projection_url and audience_url");
        auto* host = command
                         ->add_option("--host", options->host,
                             "Web server address to bind (ignored with --lan; default: the project's, else this); any "
                             "address but the loopback puts the access token in every URL, as --lan does")
                         ->capture_default_str()
                         ->needs(web);
        auto* port = command->add_option("--port", options->port, "Web server port (default: the project's, else this)")
                         ->check(CLI::Range(1, 65535))
                         ->capture_default_str()
                         ->needs(web);
        command->add_flag("--lan", options->lan, "Serve all interfaces and put an access token in every URL")
            ->needs(web);
        auto* public_url = command
                               ->add_option("--public-url", options->public_url,
                                   "Public base address for audience links (default: the project's)")
                               ->needs(web);
        command->add_option("--osc", options->osc,
            "Also take OSC remote control on UDP at [HOST:]PORT (host 127.0.0.1 when left out), as the console does: "
            "/vormelle/next, /vormelle/previous, /vormelle/goto N and the rest; a state line follows each action");
        command->callback([options, host, port, public_url] {
            options->host_given = host->count() > 0;
            options->port_given = port->count() > 0;
            options->public_url_given = public_url->count() > 0;
            run_show(*options);
        });
    }

    const CommandRegistrar run_registrar(setup_run);

} // namespace
} // namespace vormelle::tool
