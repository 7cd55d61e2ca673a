#pragma once

#include "control/osc_in.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vormelle {
class LiveControl;
}

// What each OSC action does to the show, shared by the console and `vormelle-tool run`. Every action is a
// show-running action: Live Lock refuses none of them, and none can edit a slide or leave Live Lock.
namespace vormelle::control {

// What the operator's screen shows after an action, besides the show itself.
struct OscActionResult {
    // Repaint from the show (panic black keeps the message it shows until the next tick instead).
    bool refresh = true;
    // A line for the status line in the danger style; empty when none.
    std::string live_message;
};

// An argument that an action needs as a number and that is not one (a live_lock request with the text "on").
// Nothing has changed when it is thrown.
class OscArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The argument read as an integer the way peers send slide numbers and switches: an integer, a float cut toward
// zero, a boolean as 0 or 1, or decimal text with an optional sign and surrounding blanks ("12", " -3 "). Values
// beyond the range saturate. Nothing for anything else (text that is not a number, NaN).
std::optional<long long> osc_integer(const OscArgument& argument);

// Carries out one action from the OSC receiver on `show`. Call it on the show's thread only (the console's; the
// receiver posts it there). "goto" counts slides from 1 and is clamped to the show; an unreadable goto argument
// logs a warning and changes nothing; "live_lock" may lock but never unlock a locked show. An action outside
// OSC_ACTIONS is logged and ignored. Throws OscArgumentError for a live_lock argument that is not a number.
OscActionResult apply_osc_action(
    LiveControl& show, std::string_view action, std::string_view address, const OscArguments& arguments);

} // namespace vormelle::control
