#pragma once

#include "core/script/split_settings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle {

// The one entry to the split engine that every caller uses. With settings given it splits with them as they
// are; without them it uses the theatre profile at the given line length and line count.
std::vector<std::string> smart_split(std::string_view text, int max_chars_per_line = 30, int max_lines = 2,
    const std::optional<SplitSettings>& settings = std::nullopt);

} // namespace vormelle
