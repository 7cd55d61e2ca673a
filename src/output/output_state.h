#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vormelle {

// What an output shows or how it stands. The show controller itself only moves between normal, paused, blackout
// and panic_black; the others describe backends.
enum class OutputState { starting, ready, normal, paused, blackout, panic_black, stopped, disconnected, error };

// The stored value ("normal", "panic_black", ...).
std::string_view to_string(OutputState state);
std::optional<OutputState> output_state_from_string(std::string_view value);

// The label the console shows: "LIVE" for "normal", "PANIC BLACK" for "panic_black"...; "UNKNOWN" for any other text.
std::string output_label(std::string_view value);
std::string output_label(OutputState state);

} // namespace vormelle
