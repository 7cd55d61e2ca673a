#pragma once

#include <filesystem>
#include <string_view>

namespace vormelle {

// Writes `content` to `temporary` (by default the target's name with ".tmp" appended), flushes it to disk and
// renames it over `target` in one step, so a crash or power cut never leaves a torn file. Throws
// std::system_error on failure and removes the temporary file.
void write_file_atomically(
    const std::filesystem::path& target, std::string_view content, const std::filesystem::path& temporary = {});

} // namespace vormelle
