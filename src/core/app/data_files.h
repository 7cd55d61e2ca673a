#pragma once

#include <filesystem>

namespace vormelle {

// The folder that holds the shipped "data", "web" and "docs" folders: VORMELLE_DATA_DIR when set, else the
// executable's folder when it has them (the build tree), else the install prefix.
std::filesystem::path data_root();

// A shipped file by its path relative to the data root, such as "data/supported_languages.json".
std::filesystem::path data_file(const std::filesystem::path& relative);

} // namespace vormelle
