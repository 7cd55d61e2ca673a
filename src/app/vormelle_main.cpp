// The control process: guard, logging, the choice of the projection display, the projection process and the
// operator console. The projection process is a program of its own (vormelle-projection), so this one never
// branches into it.
#include "core/app/app_paths.h"
#include "core/app/command_line.h"
#include "core/app/logging.h"
#include "core/app/monitor_list.h"
#include "core/app/settings.h"
#include "core/app/single_instance.h"
#include "core/app/version.h"
#include "output/projection_supervisor.h"
#include "projection/display.h"
#include "ui/run_ui.h"
#include "ui/startup_dialog.h"

#include <QApplication>

#include <iostream>
#include <nlohmann/json.hpp>

namespace {

using namespace vormelle;

std::vector<MonitorInfo> detected_displays()
{
    std::vector<MonitorInfo> monitors = get_available_monitors();
    module_log<"root">()->info("Detected displays: {}", format_detected_displays(monitors));
    return monitors;
}

// The display index and how to show the projection there, or nothing when the operator cancelled the chooser.
std::optional<ui::StartupSelection> choose_projection_screen(const CommandLineOptions& options)
{
    std::vector<MonitorInfo> monitors = detected_displays();
    const SettingsMap settings = load_settings();
    if (options.screen)
        return ui::StartupSelection { clamp_screen_index(std::optional<long long>(*options.screen), monitors) };
    const nlohmann::json stored = settings.value("projection_screen_index", nlohmann::json());
    const nlohmann::json last_mode = settings.value("projection_window_mode", nlohmann::json());
    auto selection = ui::show_startup_dialog(
        monitors, default_projection_screen(stored, monitors), [] { return get_available_monitors(); },
        ui::window_mode_from_name(last_mode.is_string() ? last_mode.get<std::string>() : std::string()));
    if (!selection)
        return std::nullopt;
    // Displays may have come or gone while the chooser was open.
    selection->screen_index
        = clamp_screen_index(std::optional<long long>(selection->screen_index), get_available_monitors());
    return selection;
}

int run_control_process(const CommandLineOptions& options, int& argc, char** argv)
{
    const auto logger = module_logger("root");
    QApplication application(argc, argv);
    const std::optional<ui::StartupSelection> choice = choose_projection_screen(options);
    if (!choice) {
        logger->info("Startup cancelled before projection process launch");
        return 0;
    }
    const int screen = choice->screen_index;
    logger->info("Using projection display index {}", screen);
    try {
        update_settings({ { "projection_screen_index", screen },
            { "projection_window_mode", ui::window_mode_name(choice->window) } });
    } catch (const std::exception& error) {
        logger->warn("Could not persist projection screen index: {}", error.what());
    }

    std::unique_ptr<ProjectionSupervisor> projection;
    try {
        if (choice->window == ProjectionWindow::none)
            logger->info("Running without a projection window");
        else
            projection = ProjectionSupervisor::start(screen, choice->window);
    } catch (const std::exception& error) {
        // The console still runs the show (browser outputs, rehearsal); the operator sees the missing window in
        // the output lines.
        logger->error("Could not start the projection process: {}", error.what());
    }
    const auto stop = [&projection] {
        if (projection)
            projection->stop();
    };
    int status = 0;
    try {
        std::optional<std::filesystem::path> startup_file;
        if (options.file)
            startup_file = std::filesystem::path(*options.file);
        status = run_ui(
            projection ? projection->pipe() : nullptr, stop, projection.get(), [] { return get_available_monitors(); },
            startup_file);
    } catch (const std::exception& error) {
        logger->critical("Console ended with an error: {}", error.what());
        status = 1;
    }
    stop();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace vormelle;
    const CommandLineParse parsed = parse_command_line(std::vector<std::string>(argv, argv + argc));
    if (parsed.exit_status)
        return *parsed.exit_status;
    // Before logging and before the guard, so it answers while another copy runs.
    if (parsed.options.version) {
        std::cout << kVersion << std::endl;
        return 0;
    }

    setup_logging(default_log_dirs());
    // Held until the process ends.
    std::unique_ptr<SingleInstanceGuard> guard;
    try {
        guard = SingleInstanceGuard::acquire(active_app_paths().base_dir / kSingleInstanceLockFileName);
        if (!guard) {
            std::cout << kAlreadyRunningMessage << std::endl;
            return 0;
        }
    } catch (const std::exception& error) {
        // No application directory: run unguarded rather than refuse the show.
        module_log<"root">()->warn("Single-instance guard unavailable: {}", error.what());
    }
    return run_control_process(parsed.options, argc, argv);
}
