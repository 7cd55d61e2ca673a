#pragma once

#include "output/output_backend.h"

#include <string>
#include <string_view>

namespace vormelle {

// Drives an output backend from JSON lines, as the headless tools and the tests do: a line that is a packet map
// (it has a "schema") is read as a packet (projection_packet_from_map: unknown entries dropped, missing ones at their
// defaults) and sent with send_state; {"command": "pause" | "resume" | "blackout" | "panic_black"} runs
// that output command; {"command": "live_lock", "enabled": true} sets Live Lock. Blank lines are skipped.
// Returns an empty string when the line was applied, else why it was not (the backend is then untouched).
std::string apply_backend_script_line(OutputBackend& backend, std::string_view line);

} // namespace vormelle
