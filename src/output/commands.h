#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vormelle {

// One message on the pipe between the control and projection processes: any JSON value.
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

// The truth value of a message value as the older message generation meant it: null, false, 0, 0.0 and empty
// strings, lists and maps are false; everything else is true.
bool message_truth(const PipeMessage& value);

// The older message generation's style keys; a map holding one of them is a style message.
bool is_legacy_style_key(const std::string& key);

} // namespace vormelle
