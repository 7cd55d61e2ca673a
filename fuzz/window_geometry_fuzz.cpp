// Feeds arbitrary bytes to the reader of the movable projection window's remembered place, then places a window
// with whatever it read: the result must lie within the display it was kept on or be the default.

#include "core/projection/window_geometry.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vormelle;
    const auto geometry
        = projection::parse_window_geometry(std::string_view(reinterpret_cast<const char*>(data), size));
    if (geometry && (geometry->width <= 0 || geometry->height <= 0))
        std::abort();
    const std::vector<MonitorInfo> monitors { MonitorInfo { 0, 0, 1920, 1080 }, MonitorInfo { -1280, 0, 1280, 1024 } };
    const projection::WindowGeometry placed = projection::movable_window_geometry(geometry, monitors, 0);
    const bool on_first
        = placed.x >= 0 && placed.x + placed.width <= 1920 && placed.y >= 0 && placed.y + placed.height <= 1080;
    const bool on_second
        = placed.x >= -1280 && placed.x + placed.width <= 0 && placed.y >= 0 && placed.y + placed.height <= 1024;
    if (!on_first && !on_second)
        std::abort();
    if (geometry && projection::parse_window_geometry(projection::window_geometry_json(*geometry)) != geometry)
        std::abort();
    return 0;
}
