#pragma once

#include <string>

// What end-to-end tests read from the X display: the windows of the programs under test and the pixels they drew.
namespace vormelle::testing {

// The first visible window that `xdotool search` finds with these criteria within a minute, or empty.
std::string wait_for_window(const std::string& criteria);

// How many pixels of the screen are lit (text), after the projection window has been put on top; -1 without a
// display.
long lit_pixels_of_projection(const std::string& window);

} // namespace vormelle::testing
