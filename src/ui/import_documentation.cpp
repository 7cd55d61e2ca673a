/*
 * Builds the ordered list of places where the import guide may be and picks the first one that
 * exists. Building the list never touches the disk; only find_import_documentation queries the
 * file system.
 */
#include "ui/import_documentation.h"

#include <algorithm>
#include <system_error>

namespace vormelle::ui {

std::vector<std::filesystem::path> import_documentation_candidates(
    const std::filesystem::path& data_root, const std::filesystem::path& program_dir)
{
    std::vector<std::filesystem::path> candidates;
    for (const auto& folder : { data_root, program_dir, program_dir.parent_path() }) {
        // An empty folder is skipped rather than turned into a relative "docs" path.
        if (folder.empty())
            continue;
        const std::filesystem::path file = (folder / "docs" / import_documentation_file).lexically_normal();
        // Normalising first makes "a/bin/.." and "a" compare equal, so a folder reached two ways
        // is listed once.
        if (std::find(candidates.begin(), candidates.end(), file) == candidates.end())
            candidates.push_back(file);
    }
    return candidates;
}

DocumentationLookup find_import_documentation(const std::vector<std::filesystem::path>& candidates)
{
    DocumentationLookup lookup;
    for (const auto& candidate : candidates) {
        lookup.last_tried = candidate;
        // The error_code overload means a path that cannot be checked counts as absent instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            lookup.found = candidate;
            return lookup;
        }
    }
    return lookup;
}

} // namespace vormelle::ui
