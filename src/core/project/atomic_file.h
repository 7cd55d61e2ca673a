#pragma once

#include <filesystem>
#include <string_view>

namespace vormelle {

// Writes `content` to `temporary` (by default the target's name with ".tmp" appended), flushes it to disk and
// renames it over `target` in one step, so a crash or power cut never leaves a torn file. Throws
// std::system_error on failure and removes the temporary file. Writes of one file from several threads take turns.
//
// A target that is a symbolic link is followed to the file it names: that file is replaced (the temporary file is
// made beside it) and the link stays. A replaced file's permissions and, where the system permits, its owner carry
// over to the new one; a new file gets 0666 less the umask.
//
// With `FileAccess::owner_only` the file is readable and writable by its owner alone whatever it had before: for
// files that may hold a secret (the settings file keeps the translation service's key).
enum class FileAccess { as_before, owner_only };
void write_file_atomically(const std::filesystem::path& target, std::string_view content,
    const std::filesystem::path& temporary = {}, FileAccess access = FileAccess::as_before);

} // namespace vormelle
