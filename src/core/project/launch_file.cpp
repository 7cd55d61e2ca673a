#include "core/project/launch_file.h"

#include "core/project/project_io.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace vormelle {
namespace fs = std::filesystem;

namespace {
    // Enough to tell the text formats by their headers and tags; a JSON project is told by its extension or by
    // reading it whole (below).
    constexpr std::streamsize kSniffBytes = 64 * 1024;

    LaunchFile refused(const fs::path& path, std::string problem)
    {
        return LaunchFile { LaunchAction::refuse, path, std::move(problem) };
    }
} // namespace

LaunchFile classify_launch_file(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        return refused(path, "File not found: " + path.string());
    if (fs::is_directory(status))
        return refused(path, "Cannot open " + path.string() + ": it is a folder, not a project or a script");
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return refused(path, "Cannot read " + path.string() + ": permission denied or unreadable");
    std::string head(static_cast<std::size_t>(kSniffBytes), '\0');
    stream.read(head.data(), kSniffBytes);
    head.resize(static_cast<std::size_t>(stream.gcount()));
    if (stream.bad())
        return refused(path, "Cannot read " + path.string());

    if (project_format::is_json_path(path))
        return LaunchFile { LaunchAction::open_project, path, {} };
    // A JSON project saved under another name is only known once read whole.
    const bool whole = head.size() < static_cast<std::size_t>(kSniffBytes);
    std::string text = std::move(head);
    if (const auto first = text.find_first_not_of(" \t\r\n");
        !whole && first != std::string::npos && text[first] == '{') {
        std::ostringstream rest;
        rest << stream.rdbuf();
        text += rest.str();
    }
    switch (project_text_format(path, text)) {
    case ProjectTextFormat::json:
    case ProjectTextFormat::flat_pair:
    case ProjectTextFormat::grouped:
        return LaunchFile { LaunchAction::open_project, path, {} };
    case ProjectTextFormat::plain:
        break;
    }
    return LaunchFile { LaunchAction::import_script, path, {} };
}

} // namespace vormelle
