/*
 * Reads style values from projection messages into the look's record types, clamping numbers and
 * logging whatever it rejects. read_group walks a field table with records::for_each_field and
 * writes each key that is present over a copy of the base record; the first unreadable field stops
 * all further writes and empties the result, so the caller gets either a fully updated record or
 * nothing. The standalone readers cover values that are not records: single integers, the font
 * scale pair, the frame rectangle and the optional frame corners. describe shortens any value for
 * these log lines.
 */
#include "ipc/look_reading.h"

#include "core/app/log_modules.h"
#include "core/projection/message_values.h"
#include "core/text/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace vormelle::ipc::look_reading {

namespace {

    using Json = nlohmann::ordered_json;

    int clamp_int(long long value, int low, int high)
    {
        // Clamping happens in long long before the cast, so a value beyond int's range becomes the
        // nearest bound instead of wrapping: 5'000'000'000 with range 0..100 gives 100.
        return static_cast<int>(std::clamp<long long>(value, low, high));
    }

    template <typename Value, typename Range> Value clamped(Value value, const std::optional<Range>& range)
    {
        // A field without a range keeps its value unclamped.
        return range ? std::clamp(value, range->minimum, range->maximum) : value;
    }

    template <typename Table, typename Record>
    std::optional<Record> read_group(const Json& value, std::string_view what, const Table& table, Record record)
    {
        if (!value.is_object()) {
            projection_log()->error("Invalid {} dropped: {}", what, describe(value));
            return std::nullopt;
        }
        // Once readable is false it stays false; later entries return early, so only the first bad
        // field is logged.
        bool readable = true;
        records::for_each_field(table, [&](const auto& entry) {
            const auto found = value.find(std::string(entry.key));
            if (!readable || found == value.end())
                return;
            auto& target = record.*entry.member;
            using Value = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<Value, std::string>) {
                readable = found->is_string();
                // An empty string keeps the base value; only non-empty text replaces it.
                if (readable && !found->get_ref<const std::string&>().empty())
                    target = found->get<std::string>();
            } else if constexpr (std::is_same_v<Value, int>) {
                const auto number = message_integer(*found);
                readable = number.has_value();
                if (readable)
                    target = clamp_int(*number, entry.range->minimum, entry.range->maximum);
            } else if constexpr (std::is_same_v<Value, double>) {
                // Booleans are refused for double fields before message_number sees them.
                const auto number = found->is_boolean() ? std::nullopt : message_number(*found);
                readable = number.has_value();
                if (readable)
                    target = clamped(*number, entry.range);
            } else if constexpr (std::is_same_v<Value, Rgb>) {
                // The colour and boolean branches leave readable true, so neither can make the
                // record unreadable; rgb receives the current colour as its second argument.
                target = rgb(*found, target);
            } else if constexpr (std::is_same_v<Value, bool>) {
                target = message_truth(*found);
            }
            if (!readable)
                projection_log()->error(
                    "Invalid {} {} in projection message dropped: {}", what, entry.key, describe(value));
        });
        return readable ? std::optional<Record>(record) : std::nullopt;
    }

} // namespace

std::string describe(const Json& value)
{
    // Uses the same compact, replacing dump as the frame encoder, so a value holding invalid UTF-8
    // can still be logged.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The limit is measured with text::length, not the byte size, and the cut is marked with an
    // ellipsis.
    if (text::length(text) > 200)
        text = text::slice(text, 0, 200) + "...";
    return text;
}

std::optional<ProjectionFont> font(const Json& value, ProjectionFont base, std::string_view what)
{
    return read_group(value, what, projection_fields::font, std::move(base));
}

std::optional<ProjectionLayout> layout(const Json& value, ProjectionLayout base, std::string_view what)
{
    return read_group(value, what, projection_fields::layout, base);
}

std::optional<ProjectionTextStyle> text_style(const Json& value, ProjectionTextStyle base, std::string_view what)
{
    return read_group(value, what, projection_fields::text_style, base);
}

std::optional<ProjectionStageStyle> stage_style(const Json& value, ProjectionStageStyle base, std::string_view what)
{
    return read_group(value, what, projection_fields::stage_style, base);
}

std::optional<int> integer(const Json& value, std::string_view what, SettingRange<int> range)
{
    const auto number = message_integer(value);
    if (!number) {
        projection_log()->error("Invalid {} in projection message: {}", what, describe(value));
        return std::nullopt;
    }
    return clamp_int(*number, range.minimum, range.maximum);
}

std::optional<std::array<double, 2>> font_scale(const Json& value)
{
    std::optional<double> x;
    std::optional<double> y;
    // is_number is checked first, so strings and booleans are refused even before message_number
    // is asked.
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
        x = message_number(value[0]);
        y = message_number(value[1]);
    }
    if (!x || !y) {
        projection_log()->error("Invalid font scale dropped: {}", describe(value));
        return std::nullopt;
    }
    const auto range = style_ranges::font_scale;
    return std::array { std::clamp(*x, range.minimum, range.maximum), std::clamp(*y, range.minimum, range.maximum) };
}

std::optional<FrameRect> frame_rect(const Json& value)
{
    std::array<int, 4> parts {};
    bool valid = value.is_array() && value.size() == 4;
    for (std::size_t i = 0; valid && i < 4; ++i) {
        // Unlike the font scale, the rectangle accepts booleans as well as numbers; strings are
        // refused.
        const auto number = (value[i].is_number() || value[i].is_boolean()) ? message_integer(value[i]) : std::nullopt;
        valid = number.has_value();
        if (valid)
            parts[i] = clamp_int(*number, -1'000'000'000, 1'000'000'000);
    }
    if (!valid) {
        projection_log()->error("Invalid frame rectangle dropped: {}", describe(value));
        return std::nullopt;
    }
    return FrameRect { parts[0], parts[1], parts[2], parts[3] };
}

std::optional<std::optional<std::array<std::array<int, 2>, 4>>> frame_corners(const Json& value)
{
    using Corners = std::array<std::array<int, 2>, 4>;
    // Null is a valid answer meaning no corners: the outer optional is set with an empty inner
    // one, and only an invalid value yields an empty outer result.
    if (value.is_null())
        return std::optional<Corners>();
    Corners corners {};
    bool valid = value.is_array() && value.size() == 4;
    for (std::size_t i = 0; valid && i < 4; ++i) {
        const Json& point = value[i];
        valid = point.is_array() && point.size() == 2 && point[0].is_number() && point[1].is_number();
        if (valid) {
            // A number that message_integer rejects becomes 0 instead of failing; each coordinate
            // is clamped to ±1'000'000.
            corners[i][0] = clamp_int(message_integer(point[0]).value_or(0), -1'000'000, 1'000'000);
            corners[i][1] = clamp_int(message_integer(point[1]).value_or(0), -1'000'000, 1'000'000);
        }
    }
    if (!valid) {
        projection_log()->error("Invalid frame corners dropped: {}", describe(value));
        return std::nullopt;
    }
    return std::optional<Corners>(corners);
}

} // namespace vormelle::ipc::look_reading
