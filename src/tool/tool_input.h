#pragma once

#include <string>

namespace vormelle::tool {

// The bytes of a file, or of standard input when `path` is "-". Raises ToolError with the operator's message
// ("Cannot read <path>: <reason>") when the file cannot be read.
std::string read_input_bytes(const std::string& path);

} // namespace vormelle::tool
