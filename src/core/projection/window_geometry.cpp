/*
 * Serialises, parses and places the movable projection window. `window_geometry_json` and
 * `parse_window_geometry` round-trip the four integers through a JSON object.
 * `movable_window_geometry` looks for the monitor that holds the remembered window's centre and
 * keeps the window on that monitor; otherwise it sizes and centres a default window on the chosen
 * monitor. A monitor size that is missing falls back to `FallbackMonitor`'s size and is never less
 * than 1, which keeps the divisions and clamps below well defined.
 */
#include "core/projection/window_geometry.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace vormelle::projection {

namespace {

    // Far beyond any desktop, small enough that sums of two never overflow.
    constexpr long long kLargestCoordinate = 1'000'000;

    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Unknown monitor dimensions take the fallback monitor's size. A zero or negative size is
    // raised to 1.
    Area area_of(const MonitorInfo& monitor)
    {
        const MonitorInfo fallback = FallbackMonitor;
        return Area { monitor.x, monitor.y, std::max(1, monitor.width.value_or(*fallback.width)),
            std::max(1, monitor.height.value_or(*fallback.height)) };
    }

    bool contains(const Area& area, long long x, long long y)
    {
        // The test is half-open, so a point on a monitor's right or bottom edge belongs to the
        // next monitor. The sums are done in `long long`.
        return x >= area.x && y >= area.y && x < static_cast<long long>(area.x) + area.width
            && y < static_cast<long long>(area.y) + area.height;
    }

    // Two thirds of the display's width at the output's proportions, no taller than two thirds of its height.
    WindowGeometry centred_default(const Area& display, layout::Size output)
    {
        // Output dimensions are at least 1, so the proportion divisions below never divide by
        // zero.
        const long long output_width = std::max(1, output.width);
        const long long output_height = std::max(1, output.height);
        // For a 1920 x 1080 display with a 1920 x 1080 output, the width is 1280 and the height
        // 1280*1080/1920 = 720. That height is not above 720, so it is kept. A 1080 x 1920 output
        // would first give a height of 2275, which is then cut to 720 with a width of 405.
        long long width = display.width * 2LL / 3;
        long long height = width * output_height / output_width;
        if (height > display.height * 2LL / 3) {
            height = display.height * 2LL / 3;
            width = height * output_width / output_height;
        }
        // The minimum is applied after the proportions. On a display smaller than the minimum, the
        // offsets below turn negative and the window overhangs both sides equally.
        const int w = static_cast<int>(std::max<long long>(kMinimumWindowWidth, width));
        const int h = static_cast<int>(std::max<long long>(kMinimumWindowHeight, height));
        // In the 1920 x 1080 example, the window is placed at (320, 180).
        return WindowGeometry { display.x + (display.width - w) / 2, display.y + (display.height - h) / 2, w, h };
    }

    // The window on the display: at most its size, moved in where it sticks out, at least the minimum size.
    WindowGeometry kept_on(const WindowGeometry& remembered, const Area& display)
    {
        WindowGeometry kept = remembered;
        // Each upper bound is at least the minimum, so `std::clamp` never receives a low bound
        // above its high bound on a tiny display.
        kept.width = std::clamp(kept.width, kMinimumWindowWidth, std::max(kMinimumWindowWidth, display.width));
        kept.height = std::clamp(kept.height, kMinimumWindowHeight, std::max(kMinimumWindowHeight, display.height));
        // A window 800 wide at x 1500 on a display at x 0 that is 1920 wide moves to x 1120, so
        // that its right edge meets the display's edge.
        kept.x = std::clamp(kept.x, display.x, std::max(display.x, display.x + display.width - kept.width));
        kept.y = std::clamp(kept.y, display.y, std::max(display.y, display.y + display.height - kept.height));
        return kept;
    }

} // namespace

std::string window_geometry_json(const WindowGeometry& geometry)
{
    const nlohmann::ordered_json json { { "x", geometry.x }, { "y", geometry.y }, { "width", geometry.width },
        { "height", geometry.height } };
    // The JSON is indented by two spaces and ends with a newline.
    return json.dump(2) + "\n";
}

std::optional<WindowGeometry> parse_window_geometry(std::string_view text)
{
    // Parsing without exceptions yields a discarded value for bad text, and that value fails the
    // object test.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    // Only integer JSON numbers are accepted, so 2.5 or "10" makes the whole file invalid.
    const auto number = [&json](const char* key) -> std::optional<int> {
        const auto found = json.find(key);
        if (found == json.end() || !found->is_number_integer())
            return std::nullopt;
        // Unsigned values are capped at 2^62 before conversion. A huge value therefore stays
        // positive and fails the range test instead of wrapping to a negative number.
        const long long value = found->is_number_unsigned()
            ? static_cast<long long>(std::min<unsigned long long>(found->get<unsigned long long>(), 1ULL << 62))
            : found->get<long long>();
        if (value < -kLargestCoordinate || value > kLargestCoordinate)
            return std::nullopt;
        return static_cast<int>(value);
    };
    const auto x = number("x");
    const auto y = number("y");
    const auto width = number("width");
    const auto height = number("height");
    // Positions may be negative, but zero or negative sizes reject the file.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return WindowGeometry { *x, *y, *width, *height };
}

WindowGeometry movable_window_geometry(const std::optional<WindowGeometry>& remembered,
    const std::vector<MonitorInfo>& monitors, int screen_index, layout::Size output)
{
    // With no monitors, the default window is placed for the fallback monitor.
    if (monitors.empty())
        return centred_default(area_of(FallbackMonitor), output);
    if (remembered) {
        // The centre is computed in `long long`, so x + width/2 cannot overflow.
        const long long centre_x = remembered->x + remembered->width / 2LL;
        const long long centre_y = remembered->y + remembered->height / 2LL;
        // Monitors are tried in list order, so where displays overlap, the first one that holds
        // the centre wins.
        for (const MonitorInfo& monitor : monitors)
            if (const Area display = area_of(monitor); contains(display, centre_x, centre_y))
                return kept_on(*remembered, display);
    }
    // A negative or too-large index falls back to the first monitor.
    const std::size_t index
        = screen_index >= 0 && static_cast<std::size_t>(screen_index) < monitors.size() ? screen_index : 0;
    return centred_default(area_of(monitors[index]), output);
}

} // namespace vormelle::projection
