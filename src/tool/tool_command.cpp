/*
 * Collects the setup function of each subcommand as its file's static registrar is constructed,
 * and later adds them all to the tool's command line in the order they were registered.
 */
#include "tool/tool_command.h"

#include <vector>

namespace vormelle::tool {

namespace {

    // A function-local static is built on first call, so registrars in other files can add to it
    // whatever order static objects across files are initialized in.
    std::vector<CommandSetup>& registered()
    {
        static std::vector<CommandSetup> setups;
        return setups;
    }

} // namespace

CommandRegistrar::CommandRegistrar(CommandSetup setup) { registered().push_back(setup); }

void add_registered_commands(CLI::App& tool)
{
    for (const CommandSetup setup : registered())
        setup(tool);
}

} // namespace vormelle::tool
