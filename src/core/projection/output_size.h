#pragma once

#include "core/projection/layout_engine.h"

namespace vormelle::layout {

// Size in pixels of a projection output.
struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// The projection output a show is prepared for: the display the frame's coordinates, the text-fit preflight and
// auto-fit assume while the operator has placed no frame, and the size the movable projection window lays its
// picture out at before scaling it into the window. One value for all three, so a slide preflight passes is the
// slide the preview shows inside its frame. A full-screen window lays out at its own display's size instead.
inline constexpr Size kOutputSize { 1920, 1080 };

// The frame on that output until the operator moves it: (100, 777, 1720, 216).
inline Rect default_output_frame() { return default_projection_frame(kOutputSize.width, kOutputSize.height); }

} // namespace vormelle::layout
