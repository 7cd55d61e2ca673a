/*
 * Turns detected displays and stored screen choices into indexes that fit the display list, and
 * formats the list for the log and for choosers. The JSON overload reduces any number kind to an
 * optional whole number before the shared clamp.
 */
#include "core/app/monitor_list.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vormelle {

int clamp_screen_index(std::optional<long long> index, const std::vector<MonitorInfo>& monitors)
{
    if (monitors.empty())
        return 0;
    const long long last = static_cast<long long>(monitors.size()) - 1;
    // With three displays, an index of 7 gives 2, -1 gives 0, and an absent index gives 0.
    return static_cast<int>(std::clamp(index.value_or(0), 0LL, last));
}

int clamp_screen_index(const nlohmann::json& index, const std::vector<MonitorInfo>& monitors)
{
    std::optional<long long> number;
    if (index.is_number_integer())
        number = index.get<long long>();
    else if (index.is_number_unsigned())
        number = static_cast<long long>(std::min<unsigned long long>(index.get<unsigned long long>(), 1ULL << 62));
    else if (index.is_number_float() && std::isfinite(index.get<double>()))
        number = static_cast<long long>(std::clamp(std::trunc(index.get<double>()), -1e15, 1e15));
    return clamp_screen_index(number, monitors);
}

int default_projection_screen(const nlohmann::json& stored_index, const std::vector<MonitorInfo>& monitors)
{
    // Unsigned values count here too, but a stored float does not and falls through to the
    // default.
    if (stored_index.is_number_integer())
        return clamp_screen_index(stored_index, monitors);
    return monitors.size() > 1 ? 1 : 0;
}

namespace {
    std::string size_text(const std::optional<int>& value) { return value ? std::to_string(*value) : "?"; }
} // namespace

std::string format_detected_displays(const std::vector<MonitorInfo>& monitors)
{
    std::string text = "[";
    for (const MonitorInfo& monitor : monitors) {
        // A size above 1 means an entry already follows "[", so a separator is needed.
        if (text.size() > 1)
            text += ", ";
        text += "'" + size_text(monitor.width) + "x" + size_text(monitor.height) + "@(" + std::to_string(monitor.x)
            + "," + std::to_string(monitor.y) + ")'";
    }
    return text + "]";
}

std::string format_monitor_label(int index, const MonitorInfo& monitor)
{
    return std::to_string(index) + " - " + size_text(monitor.width) + "x" + size_text(monitor.height) + " @ "
        + std::to_string(monitor.x) + "," + std::to_string(monitor.y);
}

} // namespace vormelle
