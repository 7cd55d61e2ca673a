#pragma once

#include "core/app/monitor_list.h"

#include <vector>

namespace vormelle {

// The displays in SDL's order, so an index means the same display in the control process (which lists them for
// the operator) and in the projection process (which opens its window there). Never empty: FallbackMonitor stands
// in when enumeration fails or finds nothing. Initialises SDL video for the call when it is not running yet.
std::vector<MonitorInfo> get_available_monitors();

} // namespace vormelle
