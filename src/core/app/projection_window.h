#pragma once

namespace vormelle {

// How the projection is shown. A show runs full screen on the display that faces the audience; the other two are
// for preparing on a single screen (a laptop before the venue), where a full-screen window would hide the console.
enum class ProjectionWindow {
    full_screen, // a borderless window covering the chosen display
    windowed, // a normal window the operator can move, smaller than the display
    none, // no projection process at all; the console runs without one
};

} // namespace vormelle
