#pragma once

#include <filesystem>
#include <optional>

namespace vormelle {

// The folder that holds the shipped "data", "web" and "docs" folders: VORMELLE_DATA_DIR when set, else the one
// found from the executable's own folder (`installed_data_root`), else the prefix the build was configured with.
std::filesystem::path data_root();

// The shipped data seen from a program's folder: the folder itself when it has "data" (the build tree, where the
// folders are linked beside the programs), else "../share/vormelle" when that has it (an installed or packaged
// tree, wherever it was moved); nothing when neither has it.
std::optional<std::filesystem::path> installed_data_root(const std::filesystem::path& program_folder);

// A shipped file by its path relative to the data root, such as "data/supported_languages.json".
std::filesystem::path data_file(const std::filesystem::path& relative);

} // namespace vormelle
