#include "core/projection/display_state.h"

#include "core/app/logging.h"
#include "core/text/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vormelle::projection {

namespace {

    constexpr auto log = module_log<"projection_process">;

    // A number as the older message generation read it: integers, floats and booleans, or a numeric string.
    std::optional<double> read_number(const PipeMessage& value)
    {
        if (value.is_boolean())
            return value.get<bool>() ? 1.0 : 0.0;
        if (value.is_number()) {
            const double number = value.get<double>();
            return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
        }
        if (value.is_string()) {
            const std::string trimmed = text::trim(value.get_ref<const std::string&>());
            double number = 0;
            const auto* end = trimmed.data() + trimmed.size();
            const auto [stop, error] = std::from_chars(trimmed.data(), end, number);
            if (error == std::errc() && stop == end && !trimmed.empty() && std::isfinite(number))
                return number;
        }
        return std::nullopt;
    }

    // An integer read the same way; floats are truncated toward zero, and a string must hold an integer.
    std::optional<long long> read_integer(const PipeMessage& value)
    {
        if (value.is_number_integer())
            return value.get<long long>();
        if (value.is_number_unsigned())
            return static_cast<long long>(std::min<unsigned long long>(value.get<unsigned long long>(), 1ULL << 62));
        if (value.is_string()) {
            const std::string trimmed = text::trim(value.get_ref<const std::string&>());
            long long number = 0;
            const char* begin = trimmed.data() + (trimmed.starts_with('+') ? 1 : 0);
            const auto* end = trimmed.data() + trimmed.size();
            const auto [stop, error] = std::from_chars(begin, end, number);
            if (error == std::errc() && stop == end && begin != end)
                return number;
            return std::nullopt;
        }
        if (const auto number = read_number(value))
            return static_cast<long long>(std::clamp(std::trunc(*number), -1e15, 1e15));
        return std::nullopt;
    }

    int clamp_int(long long value, int low, int high)
    {
        return static_cast<int>(std::clamp<long long>(value, low, high));
    }

    // Packet rule: a missing entry keeps the current value, an unreadable one becomes the lower bound.
    void take_packet_integer(const PipeMessage& map, const char* key, int& target, int low, int high)
    {
        const auto found = map.find(key);
        if (found == map.end())
            return;
        target = clamp_int(read_integer(*found).value_or(low), low, high);
    }

    // Message rule: an unreadable value is logged and dropped.
    bool take_message_integer(const PipeMessage& value, const char* what, int& target, int low, int high)
    {
        const auto number = read_integer(value);
        if (!number) {
            log()->error("Invalid {} in projection message: {}", what,
                value.dump(-1, ' ', false, PipeMessage::error_handler_t::replace));
            return false;
        }
        target = clamp_int(*number, low, high);
        return true;
    }

    std::string describe(const PipeMessage& value)
    {
        std::string text = value.dump(-1, ' ', false, PipeMessage::error_handler_t::replace);
        if (text::length(text) > 200)
            text = text::slice(text, 0, 200) + "...";
        return text;
    }

    std::optional<layout::Rect> read_rect(const PipeMessage& value)
    {
        if (!value.is_array() || value.size() != 4)
            return std::nullopt;
        std::array<int, 4> parts {};
        for (std::size_t i = 0; i < 4; ++i) {
            if (!value[i].is_number() && !value[i].is_boolean())
                return std::nullopt;
            const auto number = read_integer(value[i]);
            if (!number)
                return std::nullopt;
            parts[i] = clamp_int(*number, -1'000'000'000, 1'000'000'000);
        }
        return layout::Rect { parts[0], parts[1], parts[2], parts[3] };
    }

    bool apply_frame_rect(DisplayState& state, const PipeMessage& value, DisplaySize display)
    {
        const auto rect = read_rect(value);
        if (!rect) {
            log()->error("Invalid frame rectangle dropped: {}", describe(value));
            return false;
        }
        state.frame = clamp_frame(*rect, display);
        return true;
    }

    bool apply_font_scale(DisplayState& state, const PipeMessage& value)
    {
        std::optional<double> x;
        std::optional<double> y;
        if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
            x = read_number(value[0]);
            y = read_number(value[1]);
        }
        if (!x || !y) {
            log()->error("Invalid font scale dropped: {}", describe(value));
            return false;
        }
        state.scale_x = std::clamp(*x, 0.2, 5.0);
        state.scale_y = std::clamp(*y, 0.2, 5.0);
        return true;
    }

    bool apply_frame_corners(DisplayState& state, const PipeMessage& value)
    {
        if (value.is_null()) {
            state.frame_corners.reset();
            return true;
        }
        FrameCorners corners {};
        bool valid = value.is_array() && value.size() == 4;
        for (std::size_t i = 0; valid && i < 4; ++i) {
            const PipeMessage& point = value[i];
            valid = point.is_array() && point.size() == 2 && point[0].is_number() && point[1].is_number();
            if (valid) {
                corners[i].x = clamp_int(read_integer(point[0]).value_or(0), -1'000'000, 1'000'000);
                corners[i].y = clamp_int(read_integer(point[1]).value_or(0), -1'000'000, 1'000'000);
            }
        }
        if (!valid) {
            log()->error("Invalid frame corners dropped: {}", describe(value));
            return false;
        }
        state.frame_corners = corners;
        return true;
    }

    bool apply_text_fx(DisplayState& state, const PipeMessage& value)
    {
        if (!value.is_object()) {
            log()->error("Invalid text effects dropped: {}", describe(value));
            return false;
        }
        DisplayState next = state;
        if (value.contains("fg"))
            next.fg = rgb(value["fg"], state.fg);
        if (value.contains("bg"))
            next.bg = rgb(value["bg"], state.bg);
        if (value.contains("outline_color"))
            next.outline_color = rgb(value["outline_color"], state.outline_color);
        if (value.contains("shadow_color"))
            next.shadow_color = rgb(value["shadow_color"], state.shadow_color);
        if (value.contains("outline_px")
            && !take_message_integer(value["outline_px"], "outline width", next.outline_px, 0, 20))
            return false;
        if (value.contains("shadow_px")
            && !take_message_integer(value["shadow_px"], "shadow offset", next.shadow_px, 0, 20))
            return false;
        state = next;
        return true;
    }

    bool apply_stage_text_fx(DisplayState& state, const PipeMessage& value)
    {
        if (!value.is_object()) {
            log()->error("Invalid stage text effects dropped: {}", describe(value));
            return false;
        }
        DisplayState next = state;
        if (value.contains("font_scale")) {
            const auto scale = value["font_scale"].is_boolean() ? std::nullopt : read_number(value["font_scale"]);
            if (!scale) {
                log()->error("Invalid stage font scale dropped: {}", describe(value));
                return false;
            }
            next.stage_font_scale = std::clamp(*scale, 0.3, 1.5);
        }
        if (value.contains("fg"))
            next.stage_fg = rgb(value["fg"], state.stage_fg);
        if (value.contains("bg"))
            next.stage_bg = rgb(value["bg"], state.stage_bg);
        if (value.contains("italic"))
            next.stage_italic = message_truth(value["italic"]);
        state = next;
        return true;
    }

    bool is_legacy_quit(const PipeMessage& message)
    {
        if (message.is_string())
            return message.get_ref<const std::string&>() == kLegacyQuit;
        if (!message.is_object())
            return false;
        const auto found = message.find("CMD");
        return found != message.end() && found->is_string()
            && text::to_lower(text::trim(found->get_ref<const std::string&>())) == "quit";
    }

    MessageOutcome accepted_if(bool accepted) { return MessageOutcome { accepted, false, false }; }

    MessageOutcome apply_structured(DisplayState& state, const PipeMessage& message, DisplaySize display)
    {
        const BackendCommand command
            = parse_backend_command(message, BackendCommandContext { .current_live_locked = state.live_lock });
        if (command.name == CMD_IGNORED) {
            log()->debug("Ignored projection message: {}", command.payload.value("reason", ""));
            return {};
        }
        if (command.name == CMD_QUIT)
            return MessageOutcome { true, true, false };
        if (command.name == CMD_SHOW_FRAME || command.name == CMD_HIDE_FRAME) {
            state.show_frame = command.name == CMD_SHOW_FRAME;
            return accepted_if(true);
        }
        if (command.name == CMD_SET_LIVE_LOCK) {
            state.live_lock = message_truth(command.payload["enabled"]);
            return MessageOutcome { true, false, true };
        }
        if (command.name == CMD_SET_FRAME) {
            const PipeMessage rect = command.payload.value("rect", PipeMessage());
            // A set_frame rectangle is checked for its minimum size before the display clamp, like every frame.
            return accepted_if(apply_frame_rect(state, rect, display));
        }
        if (command.name == CMD_PROJECTION_STATE)
            return accepted_if(apply_projection_packet(state, command.payload["packet"]));
        log()->debug("Projection message {} has no effect here", command.name);
        return {};
    }

    MessageOutcome apply_legacy(DisplayState& state, const PipeMessage& message, DisplaySize display)
    {
        if (is_legacy_quit(message))
            return MessageOutcome { true, true, false };
        if (message.is_string()) {
            const auto& text = message.get_ref<const std::string&>();
            if (text == kLegacyShowFrame || text == kLegacyHideFrame) {
                state.show_frame = text == kLegacyShowFrame;
                return accepted_if(true);
            }
            state.text = text;
            return accepted_if(true);
        }
        if (!message.is_object()) {
            log()->debug("Dropped projection message of unsupported type: {}", describe(message));
            return {};
        }
        if (const auto found = message.find("FONT_NAME"); found != message.end()) {
            if (!found->is_string()) {
                log()->error("Invalid font name dropped: {}", describe(*found));
                return {};
            }
            if (!found->get_ref<const std::string&>().empty())
                state.font_name = found->get<std::string>();
            return accepted_if(true);
        }
        if (const auto found = message.find("FONT_SIZE"); found != message.end())
            return accepted_if(take_message_integer(*found, "font size", state.font_size, 8, 300));
        if (const auto found = message.find("FONT_SCALE"); found != message.end())
            return accepted_if(apply_font_scale(state, *found));
        if (const auto found = message.find("FRAME_RECT"); found != message.end())
            return accepted_if(apply_frame_rect(state, *found, display));
        if (const auto found = message.find("MAX_LINES"); found != message.end())
            return accepted_if(take_message_integer(*found, "maximum lines", state.max_lines, 1, 12));
        if (const auto found = message.find("LANGUAGE_GAP"); found != message.end())
            return accepted_if(take_message_integer(*found, "language gap", state.language_gap_px, 0, 240));
        if (const auto found = message.find("LINE_SPACING"); found != message.end())
            return accepted_if(take_message_integer(*found, "line spacing", state.line_spacing_px, 0, 120));
        if (const auto found = message.find("TEXT_MARGIN"); found != message.end())
            return accepted_if(take_message_integer(*found, "text margin", state.text_margin_px, 0, 240));
        if (const auto found = message.find("TEXT_ROLE"); found != message.end()) {
            state.text_role
                = (found->is_string() && found->get_ref<const std::string&>() == "stage") ? "stage" : "normal";
            return accepted_if(true);
        }
        if (const auto found = message.find("TEXT_FX"); found != message.end())
            return accepted_if(apply_text_fx(state, *found));
        if (const auto found = message.find("STAGE_TEXT_FX"); found != message.end())
            return accepted_if(apply_stage_text_fx(state, *found));
        if (const auto found = message.find("FRAME_CORNERS"); found != message.end())
            return accepted_if(apply_frame_corners(state, *found));
        if (const auto found = message.find("OUTPUT_STATE"); found != message.end()) {
            if (!found->is_string()) {
                log()->debug("Invalid output state dropped: {}", describe(*found));
                return {};
            }
            const auto& value = found->get_ref<const std::string&>();
            state.dark = value == "blackout" || value == "panic_black";
            return accepted_if(true);
        }
        if (const auto found = message.find("LIVE_LOCK"); found != message.end()) {
            state.live_lock = message_truth(*found);
            return MessageOutcome { true, false, true };
        }
        log()->debug("Dropped projection message without a known key: {}", describe(message));
        return {};
    }

} // namespace

DisplayState initial_display_state(DisplaySize display, const std::string& font_name, int font_size)
{
    DisplayState state;
    state.font_name = font_name.empty() ? "Arial" : font_name;
    state.font_size = std::clamp(font_size, 8, 300);
    state.frame = layout::default_projection_frame(display.width, display.height);
    return state;
}

layout::Rect clamp_frame(layout::Rect frame, DisplaySize display)
{
    const int screen_width = std::max(100, display.width);
    const int screen_height = std::max(50, display.height);
    frame.width = std::clamp(frame.width, 100, screen_width);
    frame.height = std::clamp(frame.height, 50, screen_height);
    frame.x = std::clamp(frame.x, 0, screen_width - frame.width);
    frame.y = std::clamp(frame.y, 0, screen_height - frame.height);
    return frame;
}

MessageOutcome apply_pipe_message(DisplayState& state, const PipeMessage& message, DisplaySize display)
{
    if (message.is_object() && (message.contains("type") || message.contains("command")))
        return apply_structured(state, message, display);
    return apply_legacy(state, message, display);
}

bool apply_projection_packet(DisplayState& state, const PipeMessage& packet)
{
    if (!packet.is_object()) {
        log()->debug("Projection state without a packet map ignored");
        return false;
    }
    const bool dark = message_truth(packet.value("blackout", PipeMessage()))
        || message_truth(packet.value("panic_black", PipeMessage()));
    state.dark = dark;
    const auto composed = packet.find("composed_text");
    state.text = (dark || composed == packet.end() || !composed->is_string()) ? "" : composed->get<std::string>();
    const auto role = packet.find("text_role");
    state.text_role = (role != packet.end() && role->is_string() && role->get_ref<const std::string&>() == "stage")
        ? "stage"
        : "normal";

    if (const auto font = packet.find("font"); font != packet.end() && font->is_object()) {
        if (const auto family = font->find("family");
            family != font->end() && family->is_string() && !family->get_ref<const std::string&>().empty())
            state.font_name = family->get<std::string>();
        take_packet_integer(*font, "effective_size", state.font_size, 8, 300);
        for (const auto& [key, target] :
            { std::pair { "scale_x", &state.scale_x }, std::pair { "scale_y", &state.scale_y } }) {
            const auto found = font->find(key);
            if (found == font->end())
                continue;
            const auto scale = found->is_boolean() ? std::nullopt : read_number(*found);
            if (!scale) {
                // A bad horizontal scale keeps both scales, so the aspect never changes by half.
                log()->debug("Unreadable font scale {} in packet; keeping the current scales", describe(*found));
                break;
            }
            *target = std::clamp(*scale, 0.2, 5.0);
        }
    }
    if (const auto layout = packet.find("layout"); layout != packet.end() && layout->is_object()) {
        take_packet_integer(*layout, "max_lines", state.max_lines, 1, 12);
        take_packet_integer(*layout, "language_gap_px", state.language_gap_px, 0, 240);
        take_packet_integer(*layout, "line_spacing_px", state.line_spacing_px, 0, 120);
        take_packet_integer(*layout, "text_margin_px", state.text_margin_px, 0, 240);
    }
    if (const auto style = packet.find("style"); style != packet.end() && style->is_object()) {
        for (const auto& [key, target] : { std::pair { "fg", &state.fg }, std::pair { "bg", &state.bg },
                 std::pair { "outline_color", &state.outline_color },
                 std::pair { "shadow_color", &state.shadow_color } }) {
            if (const auto found = style->find(key); found != style->end())
                *target = rgb(*found, *target);
        }
        take_packet_integer(*style, "outline_px", state.outline_px, 0, 20);
        take_packet_integer(*style, "shadow_px", state.shadow_px, 0, 20);
    }
    return true;
}

PipeMessage fit_warning(const layout::TextLayoutReport& report)
{
    if (!report.has_warning())
        return PipeMessage { { "visible", false }, { "message", "" } };
    PipeMessage warning = PipeMessage::object();
    warning["visible"] = true;
    warning["message"] = report.warning_message();
    warning["hidden_lines"] = report.hidden_line_count;
    warning["vertical_overflow"] = report.vertical_overflow;
    warning["horizontal_overflow"] = report.horizontal_overflow;
    warning["text_height"] = report.text_height;
    warning["available_height"] = report.available_height;
    warning["max_line_width"] = report.max_line_width;
    warning["available_width"] = report.available_width;
    return warning;
}

} // namespace vormelle::projection
