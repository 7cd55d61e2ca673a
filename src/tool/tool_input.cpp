#include "tool/tool_input.h"

#include "tool/tool_command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace vormelle::tool {

std::string read_input_bytes(const std::string& path)
{
    if (path == "-") {
        std::ostringstream buffer;
        buffer << std::cin.rdbuf();
        return buffer.str();
    }
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw ToolError("Cannot read " + path + ": it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ToolError("Cannot read " + path + ": " + std::strerror(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ToolError("Cannot read " + path + ": read error");
    return bytes;
}

} // namespace vormelle::tool
