#include "core/projection/display_state.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace vormelle::projection {

namespace {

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

    // Message rule: an unreadable value is logged and dropped.
    bool take_message_integer(const PipeMessage& value, std::string_view what, int& target, SettingRange<int> range)
    {
        const auto number = read_integer(value);
        if (!number) {
            projection_log()->error("Invalid {} in projection message: {}", what,
                value.dump(-1, ' ', false, PipeMessage::error_handler_t::replace));
            return false;
        }
        target = clamp_int(*number, range.minimum, range.maximum);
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
            projection_log()->error("Invalid frame rectangle dropped: {}", describe(value));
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
            projection_log()->error("Invalid font scale dropped: {}", describe(value));
            return false;
        }
        state.font.scale_x = std::clamp(*x, style_ranges::font_scale.minimum, style_ranges::font_scale.maximum);
        state.font.scale_y = std::clamp(*y, style_ranges::font_scale.minimum, style_ranges::font_scale.maximum);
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
            projection_log()->error("Invalid frame corners dropped: {}", describe(value));
            return false;
        }
        state.frame_corners = corners;
        return true;
    }

    template <typename Value, typename Range> Value clamped(Value value, const std::optional<Range>& range)
    {
        return range ? std::clamp(value, range->minimum, range->maximum) : value;
    }

    // Packet rule, for each entry of a group the table names: a missing entry keeps the current value, an
    // unreadable integer becomes the lower bound of its range, a colour is read as messages carry it. An unreadable
    // scale ends the group: the scales go together, so a bad horizontal one keeps both.
    template <typename Table, typename Record>
    void read_packet_group(const PipeMessage& group, const Table& table, Record& record)
    {
        bool reading = true;
        records::for_each_field(table, [&](const auto& entry) {
            const auto found = group.find(std::string(entry.key));
            if (!reading || found == group.end())
                return;
            auto& target = record.*entry.member;
            using Value = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<Value, std::string>) {
                if (found->is_string() && !found->get_ref<const std::string&>().empty())
                    target = found->get<std::string>();
            } else if constexpr (std::is_same_v<Value, int>) {
                const long long number = read_integer(*found).value_or(entry.range->minimum);
                target = clamp_int(number, entry.range->minimum, entry.range->maximum);
            } else if constexpr (std::is_same_v<Value, double>) {
                const auto number = found->is_boolean() ? std::nullopt : read_number(*found);
                if (!number) {
                    projection_log()->debug(
                        "Unreadable {} {} in packet; keeping the current values", entry.key, describe(*found));
                    reading = false;
                    return;
                }
                target = clamped(*number, entry.range);
            } else if constexpr (std::is_same_v<Value, Rgb>) {
                target = rgb(*found, target);
            } else if constexpr (std::is_same_v<Value, bool>) {
                target = message_truth(*found);
            }
        });
    }

    // Message rule, for a style message whose value is a map of a table's entries: every entry present is read
    // into a copy, and an unreadable number drops the whole message with a log line.
    template <typename Table, typename Record>
    bool read_message_group(const PipeMessage& value, const char* what, const Table& table, Record& record)
    {
        if (!value.is_object()) {
            projection_log()->error("Invalid {} dropped: {}", what, describe(value));
            return false;
        }
        Record next = record;
        bool readable = true;
        records::for_each_field(table, [&](const auto& entry) {
            const auto found = value.find(std::string(entry.key));
            if (!readable || found == value.end())
                return;
            auto& target = next.*entry.member;
            using Value = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<Value, int>) {
                const auto number = read_integer(*found);
                readable = number.has_value();
                if (readable)
                    target = clamp_int(*number, entry.range->minimum, entry.range->maximum);
            } else if constexpr (std::is_same_v<Value, double>) {
                const auto number = found->is_boolean() ? std::nullopt : read_number(*found);
                readable = number.has_value();
                if (readable)
                    target = clamped(*number, entry.range);
            } else if constexpr (std::is_same_v<Value, Rgb>) {
                target = rgb(*found, target);
            } else if constexpr (std::is_same_v<Value, bool>) {
                target = message_truth(*found);
            }
            if (!readable)
                projection_log()->error(
                    "Invalid {} {} in projection message dropped: {}", what, entry.key, describe(value));
        });
        if (readable)
            record = next;
        return readable;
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
            projection_log()->debug("Ignored projection message: {}", command.payload.value("reason", ""));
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
        projection_log()->debug("Projection message {} has no effect here", command.name);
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
            projection_log()->debug("Dropped projection message of unsupported type: {}", describe(message));
            return {};
        }
        if (const auto found = message.find("FONT_NAME"); found != message.end()) {
            if (!found->is_string()) {
                projection_log()->error("Invalid font name dropped: {}", describe(*found));
                return {};
            }
            if (!found->get_ref<const std::string&>().empty())
                state.font.family = found->get<std::string>();
            return accepted_if(true);
        }
        if (const auto found = message.find("FONT_SIZE"); found != message.end())
            return accepted_if(
                take_message_integer(*found, "font size", state.font.effective_size, style_ranges::font_size));
        if (const auto found = message.find("FONT_SCALE"); found != message.end())
            return accepted_if(apply_font_scale(state, *found));
        if (const auto found = message.find("FRAME_RECT"); found != message.end())
            return accepted_if(apply_frame_rect(state, *found, display));
        std::optional<MessageOutcome> layout_outcome;
        records::for_each_field(projection_fields::layout_messages, [&](const auto& entry) {
            const auto found = message.find(std::string(entry.key));
            if (!layout_outcome && found != message.end())
                layout_outcome = accepted_if(
                    take_message_integer(*found, entry.key, state.text_layout.*entry.member, *entry.range));
        });
        if (layout_outcome)
            return *layout_outcome;
        if (const auto found = message.find("TEXT_ROLE"); found != message.end()) {
            state.text_role
                = (found->is_string() && found->get_ref<const std::string&>() == "stage") ? "stage" : "normal";
            return accepted_if(true);
        }
        if (const auto found = message.find("TEXT_FX"); found != message.end())
            return accepted_if(read_message_group(*found, "text effects", projection_fields::text_style, state.style));
        if (const auto found = message.find("STAGE_TEXT_FX"); found != message.end())
            return accepted_if(
                read_message_group(*found, "stage text effects", projection_fields::stage_style, state.stage));
        if (const auto found = message.find("FRAME_CORNERS"); found != message.end())
            return accepted_if(apply_frame_corners(state, *found));
        if (const auto found = message.find("OUTPUT_STATE"); found != message.end()) {
            if (!found->is_string()) {
                projection_log()->debug("Invalid output state dropped: {}", describe(*found));
                return {};
            }
            const auto& value = found->get_ref<const std::string&>();
            state.dark = value == "blackout" || value == "panic_black";
            state.panic = value == "panic_black";
            return accepted_if(true);
        }
        if (const auto found = message.find("LIVE_LOCK"); found != message.end()) {
            state.live_lock = message_truth(*found);
            return MessageOutcome { true, false, true };
        }
        projection_log()->debug("Dropped projection message without a known key: {}", describe(message));
        return {};
    }

} // namespace

DisplayState initial_display_state(DisplaySize display, const std::string& font_name, int font_size)
{
    DisplayState state;
    state.font.family = font_name.empty() ? "Arial" : font_name;
    state.font.effective_size = std::clamp(font_size, style_ranges::font_size.minimum, style_ranges::font_size.maximum);
    state.frame = layout::default_projection_frame(display.width, display.height);
    return state;
}

layout::Rect clamp_frame(layout::Rect frame, DisplaySize display)
{
    const int screen_width = std::max(style_ranges::frame_min_width, display.width);
    const int screen_height = std::max(style_ranges::frame_min_height, display.height);
    frame.width = std::clamp(frame.width, style_ranges::frame_min_width, screen_width);
    frame.height = std::clamp(frame.height, style_ranges::frame_min_height, screen_height);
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
        projection_log()->debug("Projection state without a packet map ignored");
        return false;
    }
    const bool panic = message_truth(packet.value("panic_black", PipeMessage()));
    const bool dark = panic || message_truth(packet.value("blackout", PipeMessage()));
    state.dark = dark;
    state.panic = panic;
    const auto composed = packet.find("composed_text");
    state.text = (dark || composed == packet.end() || !composed->is_string()) ? "" : composed->get<std::string>();
    const auto role = packet.find("text_role");
    state.text_role = (role != packet.end() && role->is_string() && role->get_ref<const std::string&>() == "stage")
        ? "stage"
        : "normal";

    const auto group = [&packet](const char* key) -> const PipeMessage* {
        const auto found = packet.find(key);
        return found != packet.end() && found->is_object() ? &*found : nullptr;
    };
    if (const auto* font = group("font"))
        read_packet_group(*font, projection_fields::font, state.font);
    if (const auto* layout = group("layout"))
        read_packet_group(*layout, projection_fields::layout, state.text_layout);
    // The stage style and the frame come from their own messages only.
    if (const auto* style = group("style"))
        read_packet_group(*style, projection_fields::text_style, state.style);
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
