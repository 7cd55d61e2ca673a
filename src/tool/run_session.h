#pragma once

#include "control/osc_in.h"
#include "show/show_controller.h"

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vormelle::tool {

// Whether `file` is a project rather than a script, told as the console's project reader tells the formats apart,
// whatever the file's name: a JSON project by its ".sproj" or ".json" extension or by its text being one JSON
// object; the translator's flat pair text by its header or its two section marks, and the grouped surtitle text by
// its "ORIG:" and "TRANS:" tags, in the first 512 characters. Anything else (a document, a plain script, a file
// that is missing or not UTF-8 text) is a script, so the import gives its own message.
bool is_project_file(const std::filesystem::path& file);

// Imports a script document exactly as the console's import does, then leaves the show as freshly opened: first
// slide current, nothing unsaved. Reader failures reach the caller with nothing changed.
void import_script(ShowController& show, const std::filesystem::path& file);

// One line of the run tool's standard input, run through the controller as the console's buttons would run it.
// Returns the state line to print; "quit" sets `quit`. An unknown or malformed command gives a line with an
// "error" field and changes nothing.
nlohmann::ordered_json run_show_command(ShowController& show, const std::string& line, bool& quit);

// One action from the OSC receiver, carried out as the console carries it out. Returns the state line to print,
// with "message" when the console would show one (a refused unlock, a blackout) and "error" when the action
// failed (nothing changed then).
nlohmann::ordered_json run_osc_action(ShowController& show, const std::string& action, const std::string& address,
    const control::OscArguments& arguments);

// The state after a command: slide number (1-based, 0 for an empty show) and count, output state, Live Lock and
// what the projection window was last told to show.
nlohmann::ordered_json show_state_line(const ShowController& show);

} // namespace vormelle::tool
