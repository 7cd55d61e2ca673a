#pragma once

#include "core/projection/display_state.h"
#include "ipc/window_messages.h"

#include <nlohmann/json_fwd.hpp>

// How the projection window takes its messages: one path from a message to what the window shows.
namespace vormelle::ipc {

struct MessageOutcome {
    // The message changed (or re-stated) what is shown: a redraw is requested.
    bool accepted = false;
    bool quit = false;
    // A live lock message arrived: any frame drag or resize in progress ends.
    bool live_lock_message = false;
};

MessageOutcome apply_window_message(
    projection::DisplayState& state, const WindowMessage& message, projection::DisplaySize display);

// A value read off the pipe: a window message (read_window_message), else the older generation
// (older_window_message), then applied; anything else is logged and dropped, the previous values kept.
MessageOutcome apply_window_json(
    projection::DisplayState& state, const nlohmann::ordered_json& value, projection::DisplaySize display);

// What the window tells the console after a redraw: the text fits, or the report's figures.
FitWarning fit_warning(const layout::TextLayoutReport& report);

} // namespace vormelle::ipc
