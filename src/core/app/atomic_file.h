#pragma once

#include <filesystem>
#include <string_view>

namespace vormelle {

// Writes `content` to a temporary file beside the target, flushes it to disk and renames it over `target` in one
// step, so a crash or power cut never leaves a torn file. Throws std::system_error on failure and removes the
// temporary file. Writes of one file from several threads take turns.
//
// The temporary file is new and the write's own: a hidden name with a random part, created only where no file is,
// so no file of the user's is ever overwritten or removed on the way. A caller that owns a scratch name may pass it
// as `temporary`; that file is then replaced.
//
// A target that is a symbolic link is followed to the file it names: that file is replaced (the temporary file is
// made beside it) and the link stays. A replaced file's permissions and, where the system permits, its owner carry
// over to the new one; a new file gets 0666 less the umask.
//
// With `FileAccess::owner_only` the file is readable and writable by its owner alone whatever it had before: for
// files that may hold a secret (the settings file keeps the translation service's key).
enum class FileAccess { as_before, owner_only };

// Creates an empty file of its own beside `target` (private to the owner) under a name no other file had, and
// returns its path: for a copy that is renamed into place afterwards.
std::filesystem::path unique_temporary_path(const std::filesystem::path& target);

void write_file_atomically(const std::filesystem::path& target, std::string_view content,
    const std::filesystem::path& temporary = {}, FileAccess access = FileAccess::as_before);

} // namespace vormelle
