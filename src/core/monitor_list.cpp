/*
 * Clamps a stored screen index to the monitors present, whatever JSON type it was saved as, and
 * formats a monitor's label from its index, size and position.
 */
#include "core/monitor_list.h"

#include <algorithm>
#include <cmath>

namespace vormelle {

int clamp_screen_index(std::optional<long long> index, const std::vector<MonitorInfo>& monitors)
{
    if (monitors.empty())
        return 0;
    const long long last = static_cast<long long>(monitors.size()) - 1;
    // An absent or out-of-range index is pulled in: with three monitors, 5 gives 2 and -1 gives 0;
    // with no monitors the answer is 0.
    return static_cast<int>(std::clamp(index.value_or(0), 0LL, last));
}

int clamp_screen_index(const nlohmann::json& index, const std::vector<MonitorInfo>& monitors)
{
    std::optional<long long> number;
    // Unsigned values are capped at 2^62 before the cast so they cannot wrap negative; floats are
    // truncated toward zero, 1.9 giving 1; strings, null and non-finite numbers count as absent
    // and give 0.
    if (index.is_number_integer())
        number = index.get<long long>();
    else if (index.is_number_unsigned())
        number = static_cast<long long>(std::min<unsigned long long>(index.get<unsigned long long>(), 1ULL << 62));
    else if (index.is_number_float() && std::isfinite(index.get<double>()))
        number = static_cast<long long>(std::clamp(std::trunc(index.get<double>()), -1e15, 1e15));
    return clamp_screen_index(number, monitors);
}

std::string format_monitor_label(int index, const MonitorInfo& monitor)
{
    // An unknown width or height prints "?", as in "1 - ?x1080 @ 1920,0".
    const auto size = [](const std::optional<int>& value) { return value ? std::to_string(*value) : std::string("?"); };
    return std::to_string(index) + " - " + size(monitor.width) + "x" + size(monitor.height) + " @ "
        + std::to_string(monitor.x) + "," + std::to_string(monitor.y);
}

} // namespace vormelle
