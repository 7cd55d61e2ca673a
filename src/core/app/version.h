#pragma once

namespace vormelle {

// Written into saved projects, the console title and the start log line, and printed by "--version".
inline constexpr const char* kVersion = "0.1.2-beta";
inline constexpr const char* kApplicationName = "Vormelle";

} // namespace vormelle
