/*
 * Builds the state a projection window starts with, keeps a frame rectangle on its display, and
 * folds a projection packet map into that state. A packet sets the dark and panic flags, the text
 * and its role directly, then hands its font, layout and style maps to one reader that walks each
 * record's field table and writes each key it finds into the matching member. Unknown keys, and
 * groups that are not maps, leave the state as it was.
 */
#include "core/projection/display_state.h"

#include "core/app/log_modules.h"
#include "core/projection/message_values.h"
#include "core/text/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>

namespace vormelle::projection {

namespace {

    using Json = nlohmann::ordered_json;

    int clamp_int(long long value, int low, int high)
    {
        // The clamp runs on the wide value, so the narrowing cast always lands in range, even for
        // numbers far beyond int.
        return static_cast<int>(std::clamp<long long>(value, low, high));
    }

    std::string describe(const Json& value)
    {
        // A compact dump that replaces invalid UTF-8 instead of throwing, so any value can be
        // logged.
        std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
        // Longer text keeps its first 200, as text::length and text::slice count them, plus an
        // ellipsis.
        if (text::length(text) > 200)
            text = text::slice(text, 0, 200) + "...";
        return text;
    }

    template <typename Value, typename Range> Value clamped(Value value, const std::optional<Range>& range)
    {
        return range ? std::clamp(value, range->minimum, range->maximum) : value;
    }

    // Packet rule, for each entry of a group the table names: a missing entry keeps the current value, an
    // unreadable integer becomes the lower bound of its range, a colour is read as messages carry it. An unreadable
    // scale ends the group: the scales go together, so a bad horizontal one keeps both.
    template <typename Table, typename Record>
    void read_packet_group(const Json& group, const Table& table, Record& record)
    {
        // Cleared by an unreadable scale: every later entry in the table is then skipped, while
        // entries read before it stay written.
        bool reading = true;
        records::for_each_field(table, [&](const auto& entry) {
            const auto found = group.find(std::string(entry.key));
            if (!reading || found == group.end())
                return;
            auto& target = record.*entry.member;
            using Value = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<Value, std::string>) {
                // A non-string or an empty string leaves the current text, such as the font
                // family.
                if (found->is_string() && !found->get_ref<const std::string&>().empty())
                    target = found->get<std::string>();
            } else if constexpr (std::is_same_v<Value, int>) {
                // A boolean reaches message_integer as 1 or 0 and a string such as "12" counts,
                // while "abc" or null falls to the range minimum; the result is then clamped, so
                // 999 becomes the maximum.
                const long long number = message_integer(*found).value_or(entry.range->minimum);
                target = clamp_int(number, entry.range->minimum, entry.range->maximum);
            } else if constexpr (std::is_same_v<Value, double>) {
                // A boolean is refused here, although message_number would read it as 1 or 0, so
                // true never becomes a scale.
                const auto number = found->is_boolean() ? std::nullopt : message_number(*found);
                if (!number) {
                    projection_log()->debug(
                        "Unreadable {} {} in packet; keeping the current values", entry.key, describe(*found));
                    reading = false;
                    return;
                }
                target = clamped(*number, entry.range);
            } else if constexpr (std::is_same_v<Value, Rgb>) {
                // The current colour is handed to rgb along with the message value.
                target = rgb(*found, target);
            } else if constexpr (std::is_same_v<Value, bool>) {
                target = message_truth(*found);
            }
        });
    }

} // namespace

DisplayState initial_display_state(DisplaySize display, const std::string& font_name, int font_size)
{
    DisplayState state;
    state.font.family = font_name.empty() ? std::string(kDefaultFontFamily) : font_name;
    state.font.effective_size = std::clamp(font_size, style_ranges::font_size.minimum, style_ranges::font_size.maximum);
    state.frame = layout::default_projection_frame(display.width, display.height);
    return state;
}

layout::Rect clamp_frame(layout::Rect frame, DisplaySize display)
{
    // Raising the screen to the minimum frame size keeps each clamp's lower bound at or below its
    // upper bound, so a display smaller than the minimum still gets a minimum-size frame at the
    // origin.
    const int screen_width = std::max(style_ranges::frame_min_width, display.width);
    const int screen_height = std::max(style_ranges::frame_min_height, display.height);
    frame.width = std::clamp(frame.width, style_ranges::frame_min_width, screen_width);
    frame.height = std::clamp(frame.height, style_ranges::frame_min_height, screen_height);
    // The position is clamped after the size, so the frame stays wholly on screen: on a 1920-wide
    // display, x 1900 with width 300 becomes x 1620.
    frame.x = std::clamp(frame.x, 0, screen_width - frame.width);
    frame.y = std::clamp(frame.y, 0, screen_height - frame.height);
    return frame;
}

bool apply_projection_packet(DisplayState& state, const Json& packet)
{
    // A non-map leaves the state untouched and returns false; every map returns true, even one
    // with no known keys.
    if (!packet.is_object()) {
        projection_log()->debug("Projection state without a packet map ignored");
        return false;
    }
    const bool panic = message_truth(packet.value("panic_black", Json()));
    const bool dark = panic || message_truth(packet.value("blackout", Json()));
    state.dark = dark;
    state.panic = panic;
    const auto composed = packet.find("composed_text");
    // Dark clears the text, and so does a missing or non-string entry, so the previous text never
    // lingers.
    state.text = (dark || composed == packet.end() || !composed->is_string()) ? "" : composed->get<std::string>();
    const auto role = packet.find("text_role");
    // Any role other than exactly "stage" is read as normal.
    state.text_role = (role != packet.end() && role->is_string() && role->get_ref<const std::string&>() == "stage")
        ? "stage"
        : "normal";

    // Only a map under the key counts as a group; anything else is skipped like a missing key.
    const auto group = [&packet](const char* key) -> const Json* {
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

} // namespace vormelle::projection
