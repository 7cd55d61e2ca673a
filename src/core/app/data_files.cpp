#include "core/app/data_files.h"

#include <cstdlib>
#include <system_error>

namespace vormelle {
namespace fs = std::filesystem;

std::filesystem::path data_root()
{
    if (const char* configured = std::getenv("VORMELLE_DATA_DIR"); configured != nullptr && *configured != '\0')
        return configured;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error && fs::is_directory(executable.parent_path() / "data", error))
        return executable.parent_path();
    return VORMELLE_INSTALL_DATA_ROOT;
}

std::filesystem::path data_file(const std::filesystem::path& relative) { return data_root() / relative; }

} // namespace vormelle
