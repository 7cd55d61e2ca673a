#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vormelle::testing {

// The bytes of a ZIP archive holding the given members (name, content), deflated, written by libzip.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& members);

} // namespace vormelle::testing
