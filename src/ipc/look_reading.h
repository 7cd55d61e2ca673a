#pragma once

#include "core/projection/projection_look.h"

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// How a message reads the parts of the look, in both message generations: each entry a table names is read over
// `base` (a missing entry keeps the base's value); numbers are clamped to the table's ranges; a number that cannot be
// read makes the whole value unreadable (nothing, with a log line naming `what`), so a message changes all it names
// or nothing.
namespace vormelle::ipc::look_reading {

std::optional<ProjectionFont> font(const nlohmann::ordered_json& value, ProjectionFont base, std::string_view what);
std::optional<ProjectionLayout> layout(
    const nlohmann::ordered_json& value, ProjectionLayout base, std::string_view what);
std::optional<ProjectionTextStyle> text_style(
    const nlohmann::ordered_json& value, ProjectionTextStyle base, std::string_view what);
std::optional<ProjectionStageStyle> stage_style(
    const nlohmann::ordered_json& value, ProjectionStageStyle base, std::string_view what);

// One integer of a style message, clamped to `range`; nothing (logged) when it is not one.
std::optional<int> integer(const nlohmann::ordered_json& value, std::string_view what, SettingRange<int> range);
// Two numbers, each clamped to the font scale range.
std::optional<std::array<double, 2>> font_scale(const nlohmann::ordered_json& value);
// Four numbers (not texts), cut toward zero.
std::optional<FrameRect> frame_rect(const nlohmann::ordered_json& value);
// Null (no corners) or four [x, y] pairs of numbers.
std::optional<std::optional<std::array<std::array<int, 2>, 4>>> frame_corners(const nlohmann::ordered_json& value);

// The value as a log line shows it: at most 200 characters.
std::string describe(const nlohmann::ordered_json& value);

} // namespace vormelle::ipc::look_reading
