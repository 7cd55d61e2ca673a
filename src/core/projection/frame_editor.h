#pragma once

#include "core/projection/display_state.h"

#include <optional>

namespace vormelle::projection {

enum class MouseButton { left, right, other };

// Moving (left button) and resizing (right button) the projection frame with the mouse. Pure state machine over
// the display state, driven by the window's mouse events.
class FrameEditor {
public:
    // Starts a drag or resize when the outline is shown, live lock is off and the pointer is inside the frame
    // (left and top edges inside, right and bottom outside). Returns whether an edit started.
    bool press(MouseButton button, Point pointer, const DisplayState& state);
    // Follows the pointer while editing; returns whether the frame changed.
    bool move(Point pointer, DisplayState& state, DisplaySize display);
    // Ends an edit: the clamped frame to report to the controller, or nothing when no edit was in progress.
    std::optional<layout::Rect> release(DisplayState& state, DisplaySize display);
    // Ends an edit without reporting it (live lock arrived mid-drag).
    void cancel();

    bool dragging() const { return m_dragging; }
    bool resizing() const { return m_resizing; }

private:
    bool m_dragging = false;
    bool m_resizing = false;
    Point m_grab_offset;
};

} // namespace vormelle::projection
