#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vormelle {

// One display as the display enumeration gives it: the top-left corner in desktop coordinates (may be negative)
// and the size in pixels.
struct MonitorInfo {
    int x = 0;
    int y = 0;
    std::optional<int> width;
    std::optional<int> height;
    bool operator==(const MonitorInfo&) const = default;
};

// Stands in when no display can be detected, so the list is never empty.
inline const MonitorInfo FallbackMonitor { 0, 0, 1280, 720 };

// An index that is valid for `monitors`: 0 for an empty list, an absent or non-numeric index, else the index
// clamped into the list.
int clamp_screen_index(const nlohmann::json& index, const std::vector<MonitorInfo>& monitors);
int clamp_screen_index(std::optional<long long> index, const std::vector<MonitorInfo>& monitors);

// The display offered first at start-up: the stored "projection_screen_index" when it is a whole number (clamped
// into the list), else the second display when there are several, else the first.
int default_projection_screen(const nlohmann::json& stored_index, const std::vector<MonitorInfo>& monitors);

// "['1920x1080@(0,0)', '1280x1024@(1920,0)']" for the start-up log.
std::string format_detected_displays(const std::vector<MonitorInfo>& monitors);

// "1 - 1920x1080 @ 1920,0"; a missing size shows as "?".
std::string format_monitor_label(int index, const MonitorInfo& monitor);

} // namespace vormelle
