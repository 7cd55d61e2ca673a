/*
 * Turns any pipe message into a BackendCommand. A bare string either matches one of the five
 * legacy words or becomes composed text for a projection state. A map with a truthy "type",
 * "command" or "CMD" goes through the structured word table. Any other map is classified by its
 * older-generation keys. Both kinds of Live Lock request pass one check that refuses an external
 * unlock while the lock is on.
 */
#include "output/commands.h"

#include "core/text/text.h"

#include <array>
#include <string_view>

namespace vormelle {

namespace {

    // Any one of these 24 keys marks an older-generation map as a style message.
    // is_legacy_style_key scans them in order.
    constexpr std::array<std::string_view, 24> kLegacyStyleKeys { "FLAGS", "INDEX", "TOTAL", "COMMENT", "TEXT_FX",
        "IS_BLACK", "ORIGINAL", "SLIDE_ID", "FONT_NAME", "FONT_SIZE", "MAX_LINES", "TEXT_ROLE", "FONT_SCALE",
        "IS_COMMENT", "TEXT_MARGIN", "TRANSLATION", "LANGUAGE_GAP", "LINE_SPACING", "OUTPUT_STATE", "FRAME_CORNERS",
        "STAGE_TEXT_FX", "PROJECTION_MODE", "PROJECTION_ROLE", "SECOND_TRANSLATION" };

    BackendCommand command(std::string name, PipeMessage payload, bool compatibility)
    {
        return BackendCommand { std::move(name), std::move(payload), compatibility };
    }

    BackendCommand ignored(const std::string& reason, bool compatibility)
    {
        // Every rejected input ends here, with the rejection reason as the only payload entry.
        return command(CMD_IGNORED, PipeMessage { { "reason", reason } }, compatibility);
    }

    // Value under `key`, or null.
    PipeMessage value_at(const PipeMessage& map, const char* key)
    {
        // Uses find, so a missing key yields a null value, which message_truth reads as false.
        const auto found = map.find(key);
        return found == map.end() ? PipeMessage() : *found;
    }

    std::string word_of(const PipeMessage& value)
    {
        // A non-string command value is dumped as compact JSON, with invalid UTF-8 replaced
        // instead of throwing. The number 5 becomes "5", and " Quit " becomes "quit" after
        // trimming and lowercasing.
        const std::string word = value.is_string() ? value.get<std::string>()
                                                   : value.dump(-1, ' ', false, PipeMessage::error_handler_t::replace);
        return text::to_lower(text::trim(word));
    }

    BackendCommand live_lock_command(bool enabled, const BackendCommandContext& context, bool compatibility)
    {
        // Only an unlock request from an external source while locked is refused. Locking, and any
        // request from the program's own processes, passes.
        if (context.source_external && context.current_live_locked && !enabled)
            return ignored("external unlock blocked", compatibility);
        return command(CMD_SET_LIVE_LOCK, PipeMessage { { "enabled", enabled } }, compatibility);
    }

    BackendCommand parse_structured(
        const PipeMessage& message, const std::string& word, const BackendCommandContext& context)
    {
        if (word == "quit")
            return command(CMD_QUIT, PipeMessage::object(), false);
        if (word == "projection_state" || word == "state") {
            // With a "packet" member, only that member is forwarded. Without one, the whole
            // message, command key included, is taken as the packet.
            const auto packet = message.find("packet");
            return command(
                CMD_PROJECTION_STATE, PipeMessage { { "packet", packet != message.end() ? *packet : message } }, false);
        }
        if (word == "set_frame" || word == "frame_rect") {
            // "rect" takes precedence over the legacy "FRAME_RECT". When neither is present, the
            // rect is null.
            PipeMessage rect = message.contains("rect") ? message["rect"] : value_at(message, "FRAME_RECT");
            return command(CMD_SET_FRAME, PipeMessage { { "rect", std::move(rect) } }, false);
        }
        if (word == "set_live_lock" || word == "live_lock") {
            // "enabled" is read with message_truth, so 1 or "yes" counts as true. With neither key
            // present it is false, which is an unlock request.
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
            // Same rule as the packet: the "warning" member if present, otherwise the whole
            // message.
            const auto warning = message.find("warning");
            return command(CMD_PROJECTION_WARNING,
                PipeMessage { { "warning", warning != message.end() ? *warning : message } }, false);
        }
        return ignored("unknown command " + word, false);
    }

    BackendCommand parse_legacy_map(const PipeMessage& message, const BackendCommandContext& context)
    {
        // Keys are checked in this order, so a map holding both PROJECTION_FRAME_RECT and
        // LIVE_LOCK yields only the frame command.
        if (message.contains("PROJECTION_FRAME_RECT"))
            return command(CMD_SET_FRAME, PipeMessage { { "rect", message["PROJECTION_FRAME_RECT"] } }, true);
        if (message.contains("PROJECTION_WARNING"))
            return command(CMD_PROJECTION_WARNING, PipeMessage { { "warning", message["PROJECTION_WARNING"] } }, true);
        if (message.contains("LIVE_LOCK"))
            return live_lock_command(message_truth(message["LIVE_LOCK"]), context, true);
        // Style detection runs last, and the whole map is forwarded unchanged as the style
        // payload.
        for (const auto& [key, value] : message.items())
            if (is_legacy_style_key(key))
                return command(CMD_SET_STYLE, message, true);
        return ignored("unknown dict payload", true);
    }

} // namespace

bool message_truth(const PipeMessage& value)
{
    switch (value.type()) {
    case PipeMessage::value_t::null:
    case PipeMessage::value_t::discarded:
        return false;
    case PipeMessage::value_t::boolean:
        return value.get<bool>();
    case PipeMessage::value_t::number_integer:
        return value.get<long long>() != 0;
    case PipeMessage::value_t::number_unsigned:
        return value.get<unsigned long long>() != 0;
    case PipeMessage::value_t::number_float:
        return value.get<double>() != 0.0;
    case PipeMessage::value_t::string:
    case PipeMessage::value_t::array:
    case PipeMessage::value_t::object:
    case PipeMessage::value_t::binary:
        // nlohmann's empty() is false for every string, so an empty string is tested separately.
        // "" is false, while "0" and [0] are true.
        return !value.empty() && !(value.is_string() && value.get_ref<const std::string&>().empty());
    }
    return false;
}

bool is_legacy_style_key(const std::string& key)
{
    for (const auto& candidate : kLegacyStyleKeys)
        if (candidate == key)
            return true;
    return false;
}

BackendCommand parse_backend_command(const PipeMessage& message, const BackendCommandContext& context)
{
    // Strings are compared case-sensitively. Any other string, the empty one included, becomes
    // projected composed text.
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
        return command(CMD_PROJECTION_STATE, PipeMessage { { "composed_text", text } }, true);
    }
    // Numbers, booleans, arrays and null land here, marked as not compatibility.
    if (!message.is_object())
        return ignored("unsupported message type", false);

    // Keys are tried in this order and the first truthy one wins. For {"type": "", "command":
    // "quit"}, "type" is skipped and "quit" is read. If all are falsy, the map falls through to
    // legacy parsing.
    for (const char* key : { "type", "command", "CMD" }) {
        const auto found = message.find(key);
        if (found != message.end() && message_truth(*found))
            return parse_structured(message, word_of(*found), context);
    }
    return parse_legacy_map(message, context);
}

} // namespace vormelle
