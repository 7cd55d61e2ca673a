// The headless companion: every subcommand runs the same library code as the console, without a screen.

#include "core/app/version.h"
#include "tool/tool_command.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv)
{
    CLI::App tool { "Vormelle headless companion: import, split, convert and run shows without the console",
        "vormelle-tool" };
    tool.set_version_flag("--version", vormelle::kVersion);
    tool.require_subcommand(1);
    vormelle::tool::add_registered_commands(tool);
    try {
        tool.parse(argc, argv);
    } catch (const vormelle::tool::ToolExitStatus& exit) {
        return exit.status;
    } catch (const CLI::ParseError& error) {
        // Help and version answer with status 0; every usage error is a plain failure, status 1.
        return tool.exit(error) == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}
