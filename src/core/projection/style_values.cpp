/*
 * Applies the range, storage and reading rules for colour and frame values. Each `bound` clamps a
 * value in place, each `write` turns it into a JSON array, and each `read` accepts only a
 * correctly shaped array. `read` builds its result in a local and assigns the target only after
 * every element has passed, so a malformed stored value leaves the target as it was.
 */
#include "core/projection/style_values.h"

#include "core/records/stored_values.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace vormelle::records {

void ValueRules<RgbColor>::bound(RgbColor& colour)
{
    // Each component is clamped on its own, so {300, -4, 12} becomes {255, 0, 12}.
    for (int& component : colour)
        component
            = std::clamp(component, style_ranges::colour_component.minimum, style_ranges::colour_component.maximum);
}

nlohmann::ordered_json ValueRules<RgbColor>::write(const RgbColor& colour, ColourForm)
{
    // The colour form is ignored here; a colour is always stored as a three-element array.
    return nlohmann::ordered_json::array({ colour[0], colour[1], colour[2] });
}

void ValueRules<RgbColor>::read(const nlohmann::json& value, RgbColor& target)
{
    // A missing value, null or a list of the wrong length keeps the current colour.
    if (!value.is_array() || value.size() != 3)
        return;
    RgbColor colour {};
    for (std::size_t index = 0; index < 3; ++index) {
        // Any element that `to_integer` cannot turn into a whole number stops the read before the
        // target is touched.
        const auto component = project_values::to_integer(value[index]);
        if (!component)
            return;
        // The clamp is done in `long long` before narrowing, so a stored 1e12 becomes 255 rather
        // than wrapping.
        colour[index] = static_cast<int>(std::clamp<long long>(
            *component, style_ranges::colour_component.minimum, style_ranges::colour_component.maximum));
    }
    target = colour;
}

void ValueRules<std::optional<FrameRect>>::bound(std::optional<FrameRect>& frame)
{
    // An absent frame stays absent, and the position is never changed. Only the size is raised, so
    // a 40 x 30 frame becomes 100 x 50.
    if (frame) {
        frame->width = std::max(frame->width, style_ranges::frame_min_width);
        frame->height = std::max(frame->height, style_ranges::frame_min_height);
    }
}

nlohmann::ordered_json ValueRules<std::optional<FrameRect>>::write(const std::optional<FrameRect>& frame, ColourForm)
{
    // No frame is stored as JSON null.
    if (!frame)
        return nullptr;
    return nlohmann::ordered_json::array({ frame->x, frame->y, frame->width, frame->height });
}

void ValueRules<std::optional<FrameRect>>::read(const nlohmann::json& value, std::optional<FrameRect>& target)
{
    if (!value.is_array() || value.size() != 4)
        return;
    std::array<int, 4> numbers {};
    for (std::size_t index = 0; index < 4; ++index) {
        const auto& element = value[index];
        // Strings, booleans, NaN and infinities reject the whole frame.
        if (!element.is_number() || !std::isfinite(element.get<double>()))
            return;
        // Each number is truncated toward zero, so -3.7 becomes -3. It is then held within ±1e9 so
        // that it fits an int. No minimum size is applied here.
        numbers[index] = static_cast<int>(std::clamp(std::trunc(element.get<double>()), -1e9, 1e9));
    }
    // Reading never empties the target: a stored null fails the array check, so the current frame
    // is kept.
    target = FrameRect { numbers[0], numbers[1], numbers[2], numbers[3] };
}

} // namespace vormelle::records
