#pragma once

#include <filesystem>
#include <string>

namespace vormelle {

// What the console does with a file it was started with (`vormelle FILE`, a double-click, `xdg-open`).
enum class LaunchAction { open_project, import_script, refuse };

struct LaunchFile {
    LaunchAction action = LaunchAction::refuse;
    std::filesystem::path path;
    std::string problem; // why it is refused, for the console's error dialog
};

// A project in any of its formats (JSON whatever its name, the flat pair text, the grouped text) is opened; any
// other readable file is a script to import, which the importer reads by its extension and content. A missing
// file, a folder or a file that cannot be read is refused with a message the operator can act on. Reads at most
// the file's first bytes; never throws.
LaunchFile classify_launch_file(const std::filesystem::path& path);

} // namespace vormelle
