#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace vormelle::ui {

inline constexpr const char* import_documentation_file = "IMPORT_TEXT_TEMPLATE.md";

// Where the import guide may be, in the order tried: "docs" in the shipped data root (VORMELLE_DATA_DIR, or the
// install prefix), then in the program's own folder, then in its parent folder. A folder named twice is tried once.
std::vector<std::filesystem::path> import_documentation_candidates(
    const std::filesystem::path& data_root, const std::filesystem::path& program_dir);

struct DocumentationLookup {
    std::optional<std::filesystem::path> found;
    std::filesystem::path last_tried;
};

// The first candidate that is a file; otherwise nothing, with the last path tried.
DocumentationLookup find_import_documentation(const std::vector<std::filesystem::path>& candidates);

} // namespace vormelle::ui
