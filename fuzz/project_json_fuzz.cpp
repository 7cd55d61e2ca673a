// Feeds arbitrary bytes to the JSON project reader; whatever it read must save as a JSON project that reads again.

#include "core/project_error.h"
#include "core/project_io.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vormelle::LoadedProject project;
    try {
        project = vormelle::parse_project_text("fuzz.sproj", text);
    } catch (const vormelle::ProjectError&) {
        return 0;
    }
    const std::string saved = vormelle::project_format::format_json_project(
        project.originals, project.translations, project.cache, "2025-01-01T00:00:00Z");
    try {
        vormelle::project_format::parse_json_project(saved);
    } catch (const vormelle::ProjectError&) {
        __builtin_trap();
    }
    return 0;
}
