/*
 * Turns one value of the older pipe generation into at most one window message, read over the
 * window's current DisplayState. parse_backend_command normalises any value into a BackendCommand:
 * known bare strings map to fixed commands, other strings become slide text, objects with a truthy
 * type, command or CMD entry go through parse_structured, and other maps go through
 * parse_legacy_map. older_window_message takes that path only for objects with a type or command
 * key and converts the result with from_command. All other values go to from_older_table, where
 * the first matching key decides the one change. Unreadable values give nothing and a log line.
 */
#include "ipc/older_messages.h"

#include "core/app/log_modules.h"
#include "core/projection/display_state.h"
#include "core/text/text.h"
#include "ipc/look_reading.h"
#include "ipc/window_messages.h"

#include <array>
#include <string_view>

namespace vormelle {

namespace {

    // Searched linearly by is_legacy_style_key. A legacy map counts as a style message as soon as
    // any one of its keys is listed here, whatever its other keys are.
    constexpr std::array<std::string_view, 24> kLegacyStyleKeys { "FLAGS", "INDEX", "TOTAL", "COMMENT", "TEXT_FX",
        "IS_BLACK", "ORIGINAL", "SLIDE_ID", "FONT_NAME", "FONT_SIZE", "MAX_LINES", "TEXT_ROLE", "FONT_SCALE",
        "IS_COMMENT", "TEXT_MARGIN", "TRANSLATION", "LANGUAGE_GAP", "LINE_SPACING", "OUTPUT_STATE", "FRAME_CORNERS",
        "STAGE_TEXT_FX", "PROJECTION_MODE", "PROJECTION_ROLE", "SECOND_TRANSLATION" };

    // Every BackendCommand in this file is built here, with name and payload moved in.
    BackendCommand command(std::string name, PipeMessage payload, bool compatibility)
    {
        return BackendCommand { std::move(name), std::move(payload), compatibility };
    }

    // The reason goes into payload["reason"], which from_command prints in its debug line.
    // compatibility records which parser gave up.
    BackendCommand ignored(const std::string& reason, bool compatibility)
    {
        return command(CMD_IGNORED, PipeMessage { { "reason", reason } }, compatibility);
    }

    // Value under `key`, or null.
    PipeMessage value_at(const PipeMessage& map, const char* key)
    {
        const auto found = map.find(key);
        return found == map.end() ? PipeMessage() : *found;
    }

    // Normalises a command word: a string is trimmed and lower-cased, so " Next " reads as "next".
    // Any other JSON value is dumped compactly first, with invalid UTF-8 replaced, so 5 becomes
    // "5" and ends as an unknown command.
    std::string word_of(const PipeMessage& value)
    {
        const std::string word = value.is_string() ? value.get<std::string>()
                                                   : value.dump(-1, ' ', false, PipeMessage::error_handler_t::replace);
        return text::to_lower(text::trim(word));
    }

    // This is the only refusal. An external source may turn Live Lock on, but a request to disable
    // it while the receiver is locked becomes CMD_IGNORED. With source_external false, as
    // older_window_message passes it, every request goes through.
    BackendCommand live_lock_command(bool enabled, const BackendCommandContext& context, bool compatibility)
    {
        if (context.source_external && context.current_live_locked && !enabled)
            return ignored("external unlock blocked", compatibility);
        return command(CMD_SET_LIVE_LOCK, PipeMessage { { "enabled", enabled } }, compatibility);
    }

    // Maps the normalised word and its aliases to a command, checking top to bottom, and the first
    // alias match wins. Payload entries come from their structured keys first and fall back to the
    // legacy upper-case keys or to the whole message. Every result here has compatibility false.
    BackendCommand parse_structured(
        const PipeMessage& message, const std::string& word, const BackendCommandContext& context)
    {
        if (word == "quit")
            return command(CMD_QUIT, PipeMessage::object(), false);
        // Without a "packet" entry the whole message is the packet, e.g.
        // {"type":"state","text":"x"} yields packet {"type":"state","text":"x"}.
        if (word == "projection_state" || word == "state") {
            const auto packet = message.find("packet");
            return command(
                CMD_PROJECTION_STATE, PipeMessage { { "packet", packet != message.end() ? *packet : message } }, false);
        }
        if (word == "set_frame" || word == "frame_rect") {
            // If rect is missing in both spellings, a null rect is passed on to the rect reader in
            // from_command.
            PipeMessage rect = message.contains("rect") ? message["rect"] : value_at(message, "FRAME_RECT");
            return command(CMD_SET_FRAME, PipeMessage { { "rect", std::move(rect) } }, false);
        }
        if (word == "set_live_lock" || word == "live_lock") {
            // "enabled" wins over "LIVE_LOCK". With neither key present, message_truth is given a
            // null value.
            const bool enabled = message.contains("enabled") ? message_truth(message["enabled"])
                                                             : message_truth(value_at(message, "LIVE_LOCK"));
            return live_lock_command(enabled, context, false);
        }
        if (word == "show_frame" || word == "show")
            return command(CMD_SHOW_FRAME, PipeMessage::object(), false);
        if (word == "hide_frame" || word == "hide")
            return command(CMD_HIDE_FRAME, PipeMessage::object(), false);
        if (word == "keyboard_next" || word == "next")
            return command(CMD_KEYBOARD_NEXT, PipeMessage::object(), false);
        if (word == "keyboard_prev" || word == "prev" || word == "previous")
            return command(CMD_KEYBOARD_PREV, PipeMessage::object(), false);
        if (word == "projection_warning" || word == "warning") {
            const auto warning = message.find("warning");
            return command(CMD_PROJECTION_WARNING,
                PipeMessage { { "warning", warning != message.end() ? *warning : message } }, false);
        }
        // Unknown words are ignored rather than rejected, and the word goes into the reason for
        // the log.
        return ignored("unknown command " + word, false);
    }

    // Used when no truthy type, command or CMD entry exists. The frame, warning and lock keys are
    // tested in that order before the style scan, so a map holding both PROJECTION_FRAME_RECT and
    // FONT_SIZE becomes set_frame. A style map is passed on whole as the set_style payload.
    BackendCommand parse_legacy_map(const PipeMessage& message, const BackendCommandContext& context)
    {
        if (message.contains("PROJECTION_FRAME_RECT"))
            return command(CMD_SET_FRAME, PipeMessage { { "rect", message["PROJECTION_FRAME_RECT"] } }, true);
        if (message.contains("PROJECTION_WARNING"))
            return command(CMD_PROJECTION_WARNING, PipeMessage { { "warning", message["PROJECTION_WARNING"] } }, true);
        if (message.contains("LIVE_LOCK"))
            return live_lock_command(message_truth(message["LIVE_LOCK"]), context, true);
        for (const auto& [key, value] : message.items())
            if (is_legacy_style_key(key))
                return command(CMD_SET_STYLE, message, true);
        return ignored("unknown dict payload", true);
    }

} // namespace

// Exact, case-sensitive match against kLegacyStyleKeys: "FONT_SIZE" is a style key, "font_size" is
// not.
bool is_legacy_style_key(const std::string& key)
{
    for (const auto& candidate : kLegacyStyleKeys)
        if (candidate == key)
            return true;
    return false;
}

// String checks compare exactly, so a lower-case "quit" is not a quit here but becomes a
// projection_state with that text. Values that are neither strings nor objects, such as numbers,
// arrays or null, are ignored with compatibility false.
BackendCommand parse_backend_command(const PipeMessage& message, const BackendCommandContext& context)
{
    if (message.is_string()) {
        const auto& text = message.get_ref<const std::string&>();
        if (text == kLegacyQuit)
            return command(CMD_QUIT, PipeMessage::object(), true);
        if (text == kLegacyShowFrame)
            return command(CMD_SHOW_FRAME, PipeMessage::object(), true);
        if (text == kLegacyHideFrame)
            return command(CMD_HIDE_FRAME, PipeMessage::object(), true);
        if (text == kLegacyNextSlide)
            return command(CMD_KEYBOARD_NEXT, PipeMessage::object(), true);
        if (text == kLegacyPrevSlide)
            return command(CMD_KEYBOARD_PREV, PipeMessage::object(), true);
        // Any other bare string is the slide text of the older generation, carried as
        // composed_text.
        return command(CMD_PROJECTION_STATE, PipeMessage { { "composed_text", text } }, true);
    }
    if (!message.is_object())
        return ignored("unsupported message type", false);

    // The three command keys are tried in this order and only a truthy value counts, so {"type":
    // "show", "command": "hide"} is a show. A present but falsy entry lets the search go on to the
    // next key.
    for (const char* key : { "type", "command", "CMD" }) {
        const auto found = message.find(key);
        if (found != message.end() && message_truth(*found))
            return parse_structured(message, word_of(*found), context);
    }
    return parse_legacy_map(message, context);
}

namespace {

    using ipc::WindowMessage;
    namespace look_reading = ipc::look_reading;

    // Lifts an optional record into the named message type. An empty result stays empty, so a
    // reader's failure becomes no message.
    template <typename Message, typename Record> std::optional<WindowMessage> older(std::optional<Record> record)
    {
        if (!record)
            return std::nullopt;
        return WindowMessage(Message { std::move(*record) });
    }

    // Converts a normalised command to the window's own messages. Only quit, show and hide frame,
    // live lock, set frame and projection state have a window message here. Ignored commands and
    // every other name (set_style, keyboard moves, warnings) give nothing and a debug line.
    std::optional<WindowMessage> from_command(const BackendCommand& command)
    {
        if (command.name == CMD_IGNORED) {
            projection_log()->debug("Ignored projection message: {}", command.payload.value("reason", ""));
            return std::nullopt;
        }
        if (command.name == CMD_QUIT)
            return WindowMessage(ipc::Quit {});
        // One record serves both commands, and shown is true only for show_frame.
        if (command.name == CMD_SHOW_FRAME || command.name == CMD_HIDE_FRAME)
            return WindowMessage(ipc::FrameOutline { command.name == CMD_SHOW_FRAME });
        if (command.name == CMD_SET_LIVE_LOCK)
            return WindowMessage(ipc::SetLiveLock { message_truth(command.payload["enabled"]) });
        if (command.name == CMD_SET_FRAME)
            return older<ipc::SetFrame>(look_reading::frame_rect(command.payload.value("rect", PipeMessage())));
        if (command.name == CMD_PROJECTION_STATE)
            return WindowMessage(ipc::ShowSlide { std::make_shared<const PipeMessage>(command.payload["packet"]) });
        projection_log()->debug("Projection message {} has no effect here", command.name);
        return std::nullopt;
    }

    // Accepts quit in either older spelling: the exact bare string, or a CMD string that trims and
    // lower-cases to "quit", so {"CMD": " Quit "} counts.
    bool is_older_quit(const PipeMessage& message)
    {
        if (message.is_string())
            return message.get_ref<const std::string&>() == kLegacyQuit;
        if (!message.is_object())
            return false;
        const auto found = message.find("CMD");
        return found != message.end() && found->is_string()
            && text::to_lower(text::trim(found->get_ref<const std::string&>())) == "quit";
    }

    // Keys are tested in a fixed order and the first present one alone decides the message, so
    // {"FONT_SIZE": 52, "FRAME_RECT": [...]} only changes the font. A font or layout change copies
    // the current record and replaces one field, leaving the rest as shown.
    std::optional<WindowMessage> from_older_table(const PipeMessage& message, const projection::DisplayState& current)
    {
        if (is_older_quit(message))
            return WindowMessage(ipc::Quit {});
        if (message.is_string()) {
            const auto& text = message.get_ref<const std::string&>();
            if (text == kLegacyShowFrame || text == kLegacyHideFrame)
                return WindowMessage(ipc::FrameOutline { text == kLegacyShowFrame });
            // Any other string is the text itself, shown in the role the window already uses.
            return WindowMessage(ipc::SetText { text, current.text_role });
        }
        if (!message.is_object()) {
            projection_log()->debug(
                "Dropped projection message of unsupported type: {}", look_reading::describe(message));
            return std::nullopt;
        }
        if (const auto found = message.find("FONT_NAME"); found != message.end()) {
            if (!found->is_string()) {
                projection_log()->error("Invalid font name dropped: {}", look_reading::describe(*found));
                return std::nullopt;
            }
            ProjectionFont font = current.font;
            // An empty font name keeps the current family but still produces a SetFont.
            if (!found->get_ref<const std::string&>().empty())
                font.family = found->get<std::string>();
            return WindowMessage(ipc::SetFont { std::move(font) });
        }
        if (const auto found = message.find("FONT_SIZE"); found != message.end()) {
            // style_ranges::font_size bounds the integer. An unreadable size drops the whole
            // message.
            const auto size = look_reading::integer(*found, "font size", style_ranges::font_size);
            if (!size)
                return std::nullopt;
            ProjectionFont font = current.font;
            font.effective_size = *size;
            return WindowMessage(ipc::SetFont { std::move(font) });
        }
        if (const auto found = message.find("FONT_SCALE"); found != message.end()) {
            const auto scale = look_reading::font_scale(*found);
            if (!scale)
                return std::nullopt;
            ProjectionFont font = current.font;
            // The reader yields two factors: index 0 is the horizontal scale, index 1 the
            // vertical.
            font.scale_x = (*scale)[0];
            font.scale_y = (*scale)[1];
            return WindowMessage(ipc::SetFont { std::move(font) });
        }
        if (const auto found = message.find("FRAME_RECT"); found != message.end())
            return older<ipc::SetFrame>(look_reading::frame_rect(*found));
        // The outer optional records whether a layout key was found at all; the inner one whether
        // its value could be read. Keeping both lets an unreadable layout value end the search
        // with nothing instead of falling through to the later keys.
        std::optional<std::optional<WindowMessage>> layout_message;
        // Entries are visited in table order and every present key after the first is skipped, so
        // only one layout field changes per message.
        records::for_each_field(projection_fields::layout_messages, [&](const auto& entry) {
            const auto found = message.find(std::string(entry.key));
            if (layout_message || found == message.end())
                return;
            const auto value = look_reading::integer(*found, entry.key, *entry.range);
            if (!value) {
                layout_message.emplace(std::nullopt);
                return;
            }
            ProjectionLayout layout = current.text_layout;
            layout.*entry.member = *value;
            layout_message.emplace(WindowMessage(ipc::SetLayout { layout }));
        });
        if (layout_message)
            return *layout_message;
        if (const auto found = message.find("TEXT_ROLE"); found != message.end()) {
            // Only the exact string "stage" selects the stage role. Any other value, including
            // non-strings, selects normal, and the current text is re-sent with it.
            const bool stage = found->is_string() && found->get_ref<const std::string&>() == "stage";
            return WindowMessage(ipc::SetText { current.text, stage ? "stage" : "normal" });
        }
        if (const auto found = message.find("TEXT_FX"); found != message.end())
            return older<ipc::SetTextStyle>(look_reading::text_style(*found, current.style, "text effects"));
        if (const auto found = message.find("STAGE_TEXT_FX"); found != message.end())
            return older<ipc::SetStageStyle>(look_reading::stage_style(*found, current.stage, "stage text effects"));
        if (const auto found = message.find("FRAME_CORNERS"); found != message.end())
            return older<ipc::SetFrameCorners>(look_reading::frame_corners(*found));
        if (const auto found = message.find("OUTPUT_STATE"); found != message.end()) {
            if (!found->is_string()) {
                projection_log()->debug("Invalid output state dropped: {}", look_reading::describe(*found));
                return std::nullopt;
            }
            const auto& value = found->get_ref<const std::string&>();
            // Any other state is drawn as the normal one, as the older window did.
            const ipc::WindowOutput state = value == "blackout" ? ipc::WindowOutput::blackout
                : value == "panic_black"                        ? ipc::WindowOutput::panic_black
                : value == "paused"                             ? ipc::WindowOutput::paused
                                                                : ipc::WindowOutput::normal;
            return WindowMessage(ipc::SetOutputState { state });
        }
        // Read directly through message_truth. This path builds no BackendCommandContext.
        if (const auto found = message.find("LIVE_LOCK"); found != message.end())
            return WindowMessage(ipc::SetLiveLock { message_truth(*found) });
        projection_log()->debug("Dropped projection message without a known key: {}", look_reading::describe(message));
        return std::nullopt;
    }

} // namespace

// Only objects with a type or command key take the structured path. The context carries the
// window's current lock and leaves source_external false, so an unlock is never refused there.
std::optional<ipc::WindowMessage> older_window_message(
    const PipeMessage& message, const projection::DisplayState& current)
{
    if (message.is_object() && (message.contains("type") || message.contains("command")))
        return from_command(
            parse_backend_command(message, BackendCommandContext { .current_live_locked = current.live_lock }));
    return from_older_table(message, current);
}

} // namespace vormelle
