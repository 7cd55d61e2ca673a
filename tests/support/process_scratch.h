#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace vormelle::testing {

// A folder of this process under the temporary directory ("vormelle-<name>-<pid>"), made on first use and removed
// when the program ends: benchmarks and fuzz targets, which run for a whole program rather than one test, leave
// nothing behind. Header-only, so the fuzz build (no test library) can use it too.
inline const std::filesystem::path& process_scratch_folder(std::string_view name)
{
    struct Folder {
        std::filesystem::path path;
        explicit Folder(std::string_view name)
            : path(std::filesystem::temp_directory_path()
                / ("vormelle-" + std::string(name) + "-" + std::to_string(::getpid())))
        {
            std::filesystem::create_directories(path);
        }
        Folder(const Folder&) = delete;
        Folder& operator=(const Folder&) = delete;
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder(name);
    return folder.path;
}

} // namespace vormelle::testing
