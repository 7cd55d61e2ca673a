/*
 * Finds the folder that holds the shipped data: an environment override first, then a search from
 * the running executable's folder, then the install prefix fixed at build time.
 */
#include "core/app/data_files.h"

#include <cstdlib>
#include <system_error>

namespace vormelle {
namespace fs = std::filesystem;

std::optional<fs::path> installed_data_root(const fs::path& program_folder)
{
    std::error_code error;
    // With program_folder "/opt/v/bin" the second candidate normalises to "/opt/v/share/vormelle";
    // the error_code overload makes an unreadable candidate count as absent instead of throwing.
    for (fs::path candidate : { program_folder, program_folder / ".." / "share" / "vormelle" }) {
        if (fs::is_directory(candidate / "data", error))
            return candidate.lexically_normal();
    }
    return std::nullopt;
}

fs::path data_root()
{
    // An empty variable counts as unset.
    if (const char* configured = std::getenv("VORMELLE_DATA_DIR"); configured != nullptr && *configured != '\0')
        return configured;
    std::error_code error;
    // "/proc/self/exe" exists on Linux only; when it cannot be read the build prefix is used.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        if (auto found = installed_data_root(executable.parent_path()))
            return *found;
    }
    return VORMELLE_INSTALL_DATA_ROOT;
}

fs::path data_file(const fs::path& relative) { return data_root() / relative; }

} // namespace vormelle
