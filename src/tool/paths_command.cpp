// "vormelle-tool paths": where this user's settings, autosave and logs live.

#include "core/app/app_paths.h"
#include "tool/tool_command.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace vormelle::tool {
namespace {

    void setup_paths(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("paths", "Print the application, settings, autosave and logs paths");
        command->callback([] {
            // The paths come from ensure_app_dirs, except autosave, which is asked of
            // autosave_path separately rather than read from the returned AppPaths.
            const AppPaths paths = ensure_app_dirs();
            std::cout << "application " << paths.base_dir.string() << "\n"
                      << "settings " << paths.settings_path.string() << "\n"
                      << "autosave " << autosave_path().string() << "\n"
                      << "logs " << paths.logs_dir.string() << std::endl;
        });
    }

    // Built during static initialisation with setup_paths; this is how the command joins the tool,
    // and nothing here calls setup_paths directly.
    const CommandRegistrar paths_registrar(setup_paths);

} // namespace
} // namespace vormelle::tool
