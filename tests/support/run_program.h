#pragma once

#include <map>
#include <string>
#include <vector>

namespace vormelle::testing {

struct ProgramResult {
    int exit_status = -1;
    std::string standard_output;
    std::string standard_error;
};

// Runs one of the project's programs from the build's bin folder with the given arguments, extra environment
// and standard input, and waits for it.
ProgramResult run_program(const std::string& program, const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment = {}, const std::string& standard_input = {});

std::string program_path(const std::string& program);

// Whether this build made the console and the projection program; a build of the core alone (no Qt, no SDL) has
// only the companion tool, and the tests that start the others skip.
inline constexpr bool gui_programs_built = VORMELLE_HAS_GUI_PROGRAMS != 0;

} // namespace vormelle::testing
