/*
 * Turns mouse presses, moves and releases into frame moves and resizes. Press checks that the
 * outline can be grabbed and records the mode, move rewrites the frame in the display state while
 * a mode is active, and release or cancel clears the mode.
 */
#include "core/projection/frame_editor.h"

#include <algorithm>

namespace vormelle::projection {

bool FrameEditor::press(MouseButton button, Point pointer, const DisplayState& state)
{
    const layout::Rect& frame = state.frame;
    // A half-open hit test: a pointer at x + width is outside.
    const bool inside = pointer.x >= frame.x && pointer.x < frame.x + frame.width && pointer.y >= frame.y
        && pointer.y < frame.y + frame.height;
    // An outline that is not drawn (hidden, or the output blacked out) cannot be grabbed.
    if (!state.show_frame || state.dark || state.live_lock || !inside)
        return false;
    if (button == MouseButton::left) {
        m_dragging = true;
        // Keeping the grab offset stops the frame jumping: grabbed 50 pixels right of its left
        // edge, the frame's x stays 50 left of the pointer.
        m_grab_offset = Point { pointer.x - frame.x, pointer.y - frame.y };
        return true;
    }
    if (button == MouseButton::right) {
        m_resizing = true;
        return true;
    }
    return false;
}

bool FrameEditor::move(Point pointer, DisplayState& state, DisplaySize display)
{
    if (m_dragging) {
        state.frame.x = pointer.x - m_grab_offset.x;
        state.frame.y = pointer.y - m_grab_offset.y;
    } else if (m_resizing) {
        // The top-left corner stays fixed and the pointer sets the bottom-right, never closer than
        // the minimum size.
        state.frame.width = std::max(style_ranges::frame_min_width, pointer.x - state.frame.x);
        state.frame.height = std::max(style_ranges::frame_min_height, pointer.y - state.frame.y);
    } else {
        return false;
    }
    // Each step is clamped, so the frame never leaves the display mid-edit.
    state.frame = clamp_frame(state.frame, display);
    return true;
}

std::optional<layout::Rect> FrameEditor::release(DisplayState& state, DisplaySize display)
{
    if (!m_dragging && !m_resizing)
        return std::nullopt;
    cancel();
    state.frame = clamp_frame(state.frame, display);
    return state.frame;
}

void FrameEditor::cancel()
{
    m_dragging = false;
    m_resizing = false;
}

} // namespace vormelle::projection
