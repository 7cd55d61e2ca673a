#pragma once

#include <stdexcept>
#include <string>

namespace CLI {
class App;
}

namespace vormelle::tool {

// Adds one subcommand (its options and its callback) to the tool's command line.
using CommandSetup = void (*)(CLI::App& tool);

// Each subcommand's file registers itself with a static registrar, so adding a subcommand touches no other file.
struct CommandRegistrar {
    explicit CommandRegistrar(CommandSetup setup);
};

void add_registered_commands(CLI::App& tool);

// A failure the operator can act on: its message is printed on standard error as it stands and the tool exits
// with status 1.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ends the tool with `status` once a command has printed its whole output: an outcome that is no failure of the
// tool but that a script must tell apart (slides that do not fit the frame end with 3).
struct ToolExitStatus {
    int status = 0;
};

} // namespace vormelle::tool
