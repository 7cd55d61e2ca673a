// Feeds arbitrary bytes to the project reader. Whatever it read must save as a JSON project that reads back as the
// same show, and saving that again must write the same file: an open-save cycle never changes a show.

#include "core/project/project_error.h"
#include "core/project/project_io.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

namespace {

// Translations shorter than the slide list mean empty texts for the remaining slides.
std::vector<std::string> padded(std::vector<std::string> translations, std::size_t count)
{
    if (translations.size() < count)
        translations.resize(count);
    return translations;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace format = vormelle::project_format;
    constexpr const char* saved_at = "2025-01-01T00:00:00Z";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vormelle::LoadedProject project;
    try {
        project = vormelle::parse_project_text("fuzz.sproj", text);
    } catch (const vormelle::ProjectError&) {
        return 0;
    }
    const std::string saved
        = format::format_json_project(project.originals, project.translations, project.cache, saved_at);
    vormelle::LoadedProject reloaded;
    try {
        reloaded = format::parse_json_project(saved);
    } catch (const vormelle::ProjectError&) {
        __builtin_trap();
    }
    const std::size_t count = project.originals.size();
    if (reloaded.originals != project.originals
        || padded(reloaded.translations, count) != padded(project.translations, count))
        __builtin_trap();
    if (format::format_json_project(reloaded.originals, reloaded.translations, reloaded.cache, saved_at) != saved)
        __builtin_trap();
    return 0;
}
