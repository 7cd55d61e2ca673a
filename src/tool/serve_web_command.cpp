// "vormelle-tool serve-web": the web projection server alone, fed with packets and output commands as JSON lines
// on standard input (see output/backend_script.h). It prints the projection, audience and packet URLs first; that
// output is the only place the access token appears.

#include "core/app/logging.h"
#include "output/backend_script.h"
#include "output/web_backend.h"
#include "tool/tool_command.h"

#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_sinks.h>

#include <iostream>
#include <memory>

namespace vormelle::tool {
namespace {

    // Command-line values for serve-web, holding the defaults used when an option is not given,
    // e.g. port 8080 on the loopback address with the audience on.
    struct ServeWebOptions {
        std::string host = "127.0.0.1";
        int port = 8080;
        bool lan = false;
        std::string public_url;
        bool no_audience = false;
        int repeat_ms = 10000;
        bool verbose = false;
    };

    // A message reaches standard error only if it passes both the module logger's level and the
    // sink's level, so both are set together: with verbose off, the backend's debug request lines
    // stop at info.
    void log_to_standard_error(bool verbose)
    {
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        sink->set_formatter(make_log_formatter());
        add_log_sink(sink);
        sink->set_level(verbose ? spdlog::level::debug : spdlog::level::info);
        module_log<"output.web_backend">()->set_level(verbose ? spdlog::level::debug : spdlog::level::info);
    }

    void serve(const ServeWebOptions& options)
    {
        log_to_standard_error(options.verbose);
        web::HttpServerTiming timing;
        // Never below 50 ms, e.g. a repeat_ms of 20 would become 50; the option check below
        // already keeps command-line values within 50 to 600000.
        timing.stream_repeat = std::chrono::milliseconds(std::max(50, options.repeat_ms));
        WebBackendSettings settings;
        settings.host = options.host;
        settings.port = options.port;
        settings.lan = options.lan;
        settings.public_base_url = options.public_url;
        settings.audience_enabled = !options.no_audience;
        WebProjectionBackend backend(settings, timing);
        // Any exception from start becomes a ToolError, so its reason is printed as it stands and
        // the tool exits with status 1 before any URL is printed.
        try {
            backend.start();
        } catch (const std::exception& error) {
            throw ToolError("Could not start the web server: " + std::string(error.what()));
        }
        // std::endl flushes the three URLs before any input line is read, so a script driving the
        // server can read them before it starts feeding packets.
        std::cout << "projection: " << backend.projection_url(UrlScope::external) << "\n"
                  << "audience: " << backend.audience_url({}, UrlScope::external) << "\n"
                  << "packet: " << backend.packet_url() << std::endl;
        // Each standard-input line is one packet or command; a line apply_backend_script_line
        // rejects is reported on standard error and skipped, and serving goes on until standard
        // input ends.
        std::string line;
        while (std::getline(std::cin, line)) {
            const std::string problem = apply_backend_script_line(backend, line);
            if (!problem.empty())
                std::cerr << "Line ignored: " << problem << std::endl;
        }
        // Reached only once standard input is exhausted, which is what shuts the server down.
        backend.stop();
    }

    void setup_serve_web(CLI::App& tool)
    {
        // The options live in a shared object because CLI11 binds the option fields by reference
        // and runs the callback after this function has returned; the lambda's copy keeps them
        // alive.
        auto options = std::make_shared<ServeWebOptions>();
        auto* command = tool.add_subcommand(
            "serve-web", "Serve the web projection and audience pages, fed with JSON lines on standard input");
        command->add_option("--host", options->host,
            "Address to bind (ignored with --lan); any address but the loopback puts the access token in every "
            "URL, as --lan does");
        command->add_option("--port", options->port, "Port (0: any free port)")->check(CLI::Range(0, 65535));
        command->add_flag("--lan", options->lan, "Bind all interfaces and put an access token in every URL");
        command->add_option("--public-url", options->public_url, "Public base address for audience links");
        command->add_flag("--no-audience", options->no_audience, "Start with Audience Mode off");
        command->add_option("--repeat-ms", options->repeat_ms, "Repeat interval of an unchanged audience event")
            ->check(CLI::Range(50, 600000));
        command->add_flag("--verbose", options->verbose, "Log every request (debug level) on standard error");
        command->callback([options] { serve(*options); });
    }

    // Built during static initialization, before main, which appends setup_serve_web to the
    // registered list.
    const CommandRegistrar serve_web_registrar(setup_serve_web);

} // namespace
} // namespace vormelle::tool
