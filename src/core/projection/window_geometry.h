#pragma once

#include "core/app/monitor_list.h"
#include "core/projection/output_size.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the movable projection window stands and how large it is: remembered by the projection process itself in a
// small file of its own, so a window the operator placed beside the console comes back there after the supervisor
// restarts the process and at the next start. Pure code; the file is read and written by the projection program.
namespace vormelle::projection {

// The window's client area in desktop coordinates, as SDL reports and places it.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowGeometry&) const = default;
};

// The smallest movable window: large enough to read the picture and to grab.
inline constexpr int kMinimumWindowWidth = 240;
inline constexpr int kMinimumWindowHeight = 135;

// The file's name in the application directory.
inline constexpr const char* kWindowGeometryFileName = "projection_window.json";

// {"x": X, "y": Y, "width": W, "height": H}.
std::string window_geometry_json(const WindowGeometry& geometry);

// The geometry a file holds, or nothing when it is not a JSON object with four whole numbers of at most a million
// in size (positions may be negative) and a positive size: a damaged file is a window placed afresh.
std::optional<WindowGeometry> parse_window_geometry(std::string_view text);

// Where the movable window opens. A remembered geometry whose centre lies on one of the displays is kept, its size
// brought within the minimum and that display's size and the window moved onto the display where it sticks out;
// otherwise (nothing remembered, or its display gone) the window takes two thirds of the width of display
// `screen_index` (the first display when the index is out of range) at the output's proportions, at most two
// thirds of the height, centred on it. `monitors` is never empty (display enumeration's contract); an empty list
// gives a window for a 1280 x 720 display.
WindowGeometry movable_window_geometry(const std::optional<WindowGeometry>& remembered,
    const std::vector<MonitorInfo>& monitors, int screen_index, layout::Size output = layout::kOutputSize);

} // namespace vormelle::projection
