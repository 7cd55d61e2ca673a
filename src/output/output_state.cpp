/*
 * Maps each output state to its stored value and its console label through one table, so the three
 * lookups always agree; each lookup is a linear scan over the nine entries.
 */
#include "output/output_state.h"

#include <array>
#include <utility>

namespace vormelle {

namespace {

    struct OutputStateEntry {
        OutputState state;
        std::string_view value;
        std::string_view label;
    };

    // The stored values are matched exactly by output_state_from_string and output_label, so case
    // counts: "Normal" is not found and labels as "UNKNOWN".
    constexpr std::array<OutputStateEntry, 9> kStates { {
        { OutputState::starting, "starting", "STARTING" },
        { OutputState::ready, "ready", "READY" },
        { OutputState::normal, "normal", "LIVE" },
        { OutputState::paused, "paused", "PAUSED" },
        { OutputState::blackout, "blackout", "BLACKOUT" },
        { OutputState::panic_black, "panic_black", "PANIC BLACK" },
        { OutputState::stopped, "stopped", "STOPPED" },
        { OutputState::disconnected, "disconnected", "DISCONNECTED" },
        { OutputState::error, "error", "ERROR" },
    } };

} // namespace

std::string_view to_string(OutputState state)
{
    for (const auto& entry : kStates)
        if (entry.state == state)
            return entry.value;
    // Reached only for a value outside the enumerators, such as an integer cast to the enum.
    return "error";
}

std::optional<OutputState> output_state_from_string(std::string_view value)
{
    for (const auto& entry : kStates)
        if (entry.value == value)
            return entry.state;
    return std::nullopt;
}

std::string output_label(std::string_view value)
{
    for (const auto& entry : kStates)
        if (entry.value == value)
            return std::string(entry.label);
    return "UNKNOWN";
}

// Goes through the stored value, so a state outside the table labels as "ERROR".
std::string output_label(OutputState state) { return output_label(to_string(state)); }

} // namespace vormelle
