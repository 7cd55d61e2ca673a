#include "core/app_paths.h"
#include "core/command_line.h"
#include "core/logging.h"
#include "core/settings.h"
#include "core/single_instance.h"
#include "core/version.h"

#include <iostream>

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
        module_logger("root")->warn("Single-instance guard unavailable: {}", error.what());
    }

    load_settings();
    return 0;
}
