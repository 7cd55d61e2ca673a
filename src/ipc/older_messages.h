#pragma once

#include "core/projection/message_values.h"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The older message generation of the projection pipe: bare strings (the text, "QUIT", "SHOW_FRAME"...), maps with
// one upper-case key ({"FONT_SIZE": 52}, {"CMD": "QUIT"}) beside the first structured commands, and the parser that
// turns any of them into one normalised command. The console no longer writes them (ipc/window_messages.h is what
// both processes write). They are read in one place: the projection window, because the console's supervisor
// restarts a window that ended from the program file on disk, which a package upgrade may have replaced while a
// console of an earlier release runs; that console still writes this generation.
namespace vormelle::projection {
struct DisplayState;
}

namespace vormelle::ipc {
struct WindowMessage;
}

namespace vormelle {

// One message of the older generation: any JSON value.
using PipeMessage = nlohmann::ordered_json;

inline constexpr const char* CMD_PROJECTION_STATE = "projection_state";
inline constexpr const char* CMD_SET_STYLE = "set_style";
inline constexpr const char* CMD_SET_FRAME = "set_frame";
inline constexpr const char* CMD_SET_LIVE_LOCK = "set_live_lock";
inline constexpr const char* CMD_SHOW_FRAME = "show_frame";
inline constexpr const char* CMD_HIDE_FRAME = "hide_frame";
inline constexpr const char* CMD_QUIT = "quit";
inline constexpr const char* CMD_KEYBOARD_NEXT = "keyboard_next";
inline constexpr const char* CMD_KEYBOARD_PREV = "keyboard_prev";
inline constexpr const char* CMD_PROJECTION_WARNING = "projection_warning";
inline constexpr const char* CMD_IGNORED = "ignored";

// Bare-string messages of the older message generation, still sent and understood by both processes.
inline constexpr const char* kLegacyQuit = "QUIT";
inline constexpr const char* kLegacyShowFrame = "SHOW_FRAME";
inline constexpr const char* kLegacyHideFrame = "HIDE_FRAME";
inline constexpr const char* kLegacyNextSlide = "NEXT_SLIDE";
inline constexpr const char* kLegacyPrevSlide = "PREV_SLIDE";
// Sent by the projection window's B key: the console's panic black, from the screen the operator may be facing.
inline constexpr const char* kPanicBlackKey = "PANIC_BLACK";

// One message normalised: `name` is one of the CMD_ values, `payload` always a map, `compatibility` true when it
// was made from an older-generation message.
struct BackendCommand {
    std::string name;
    PipeMessage payload = PipeMessage::object();
    bool compatibility = false;
};

struct BackendCommandContext {
    // Live Lock is on at the receiver.
    bool current_live_locked = false;
    // The message comes from outside the program's own processes: it may not lift a Live Lock.
    bool source_external = false;
};

// Never fails: every input yields a command, unusable ones CMD_IGNORED with a "reason" in the payload.
BackendCommand parse_backend_command(const PipeMessage& message, const BackendCommandContext& context = {});

// The older message generation's style keys; a map holding one of them is a style message.
bool is_legacy_style_key(const std::string& key);

// The window message an older-generation value stands for, read over what the window shows now (a style message
// names one part of a record, the rest keeps its current value), by the older rules: the structured commands through
// parse_backend_command (with the window's own Live Lock, never as an outside source), then the first row of the
// older table that matches: quit, "SHOW_FRAME", "HIDE_FRAME", FONT_NAME, FONT_SIZE, FONT_SCALE, FRAME_RECT,
// MAX_LINES, LANGUAGE_GAP, LINE_SPACING, TEXT_MARGIN, TEXT_ROLE, TEXT_FX, STAGE_TEXT_FX, FRAME_CORNERS,
// OUTPUT_STATE, LIVE_LOCK, any other string (the text). Nothing, with a log line, for a value that names no change
// or cannot be read.
std::optional<ipc::WindowMessage> older_window_message(
    const PipeMessage& message, const projection::DisplayState& current);

} // namespace vormelle
