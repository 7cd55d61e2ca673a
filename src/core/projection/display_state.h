#pragma once

#include "core/projection/layout_engine.h"
#include "core/projection/projection_look.h"
#include "core/text/colors.h"

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// What the projection window shows, and how a packet changes it. Pure code (no SDL), so every rule is tested and
// fuzzed without a window; the pipe's messages are applied by ipc/window_display.
namespace vormelle::projection {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

using FrameCorners = std::array<Point, 4>;

// Size of the projection display; frames are clamped to it.
struct DisplaySize {
    int width = 1280;
    int height = 720;
};

// Compared as a whole to decide whether a redraw is due. The look is held in the records the packet and the style
// messages carry, and kept in the ranges of their field tables.
struct DisplayState {
    std::string text;
    ProjectionFont font;
    ProjectionLayout text_layout;
    ProjectionTextStyle style;
    std::string text_role = "normal";
    ProjectionStageStyle stage;
    layout::Rect frame;
    bool show_frame = true;
    std::optional<FrameCorners> frame_corners;
    bool live_lock = false;
    // The output is blacked out or in panic black: nothing but the background is drawn, not even the frame
    // outline, so the audience sees no lit shape. Set by the output-state message and by packets.
    bool dark = false;
    // Panic black: the whole picture black (0, 0, 0), whatever the background colour, so a panic darkens the stage
    // even where the show's background is lit (a blackout keeps the background colour).
    bool panic = false;

    bool operator==(const DisplayState&) const = default;
};

// Initial state on a display: the default frame, and the start-up font.
DisplayState initial_display_state(DisplaySize display, const std::string& font_name, int font_size);

// Width at least 100 and height at least 50, then the whole frame moved and shrunk onto the display.
layout::Rect clamp_frame(layout::Rect frame, DisplaySize display);

// Takes text, font, layout numbers, colours and effects from a projection packet map, each group read by its field
// table (a missing entry keeps the current value, an unreadable number becomes the lower bound of its range);
// anything else is ignored.
bool apply_projection_packet(DisplayState& state, const nlohmann::ordered_json& packet);

} // namespace vormelle::projection
