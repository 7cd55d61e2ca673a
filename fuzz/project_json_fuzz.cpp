// Feeds arbitrary bytes to the project reader. Its JSON reading must read exactly what the library's ordered
// reading reads, and fail exactly where and how it fails. Whatever it read must save as a JSON project that reads back
// with the same slides and translations, and a project read from such a save must not change when it is saved and read
// again: an open-save cycle never changes a show.

#include "core/project/ordered_json_reader.h"
#include "core/project/project_error.h"
#include "core/project/project_io.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

namespace {

namespace format = vormelle::project_format;
constexpr const char* saved_at = "2025-01-01T00:00:00Z";

// Translations shorter than the slide list mean empty texts for the remaining slides.
std::vector<std::string> padded(std::vector<std::string> translations, std::size_t count)
{
    if (translations.size() < count)
        translations.resize(count);
    return translations;
}

vormelle::LoadedProject save_and_read(const vormelle::LoadedProject& project)
{
    const std::string saved
        = format::format_json_project(project.originals, project.translations, project.cache, saved_at);
    try {
        return format::parse_json_project(saved);
    } catch (const vormelle::ProjectError&) {
        __builtin_trap();
    }
}

// The cache as a value: reading records what the file carried in its own key, so key order may move.
nlohmann::json unordered(const nlohmann::ordered_json& cache) { return nlohmann::json::parse(cache.dump()); }

bool same_slides(const vormelle::LoadedProject& left, const vormelle::LoadedProject& right)
{
    const std::size_t count = left.originals.size();
    return left.originals == right.originals && padded(left.translations, count) == padded(right.translations, count);
}

} // namespace

// The outcome of one reading: the value's text, or the error's message.
template <typename Read> std::string outcome(Read read)
{
    try {
        return "value " + read().dump();
    } catch (const nlohmann::json::exception& error) {
        return std::string("error ") + error.what();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (outcome([text] { return vormelle::read_ordered_json(text); })
        != outcome([text] { return nlohmann::ordered_json::parse(text); }))
        __builtin_trap();
    vormelle::LoadedProject project;
    try {
        project = vormelle::parse_project_text("fuzz.sproj", text);
    } catch (const vormelle::ProjectError&) {
        return 0;
    }
    // Reading fills the cache with what the file left implicit (identity, index, mode); from then on a cycle is a
    // fixed point.
    const vormelle::LoadedProject reloaded = save_and_read(project);
    if (!same_slides(project, reloaded))
        __builtin_trap();
    const vormelle::LoadedProject again = save_and_read(reloaded);
    if (!same_slides(reloaded, again) || unordered(again.cache) != unordered(reloaded.cache))
        __builtin_trap();
    return 0;
}
