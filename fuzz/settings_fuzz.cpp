// Feeds arbitrary bytes to the settings loader as the settings file.

#include "core/app/settings.h"
#include "support/process_scratch.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path& settings_file()
{
    // Runs once per process and points XDG_CONFIG_HOME at the scratch folder before any load. The
    // settings file written by each run sits under it at vormelle/settings.json.
    static const std::filesystem::path path = [] {
        const auto& root = vormelle::testing::process_scratch_folder("fuzz-settings");
        ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        return root / "vormelle" / "settings.json";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& path = settings_file();
    // The folder is created before every write; create_directories does nothing when it already
    // exists.
    std::filesystem::create_directories(path.parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Whatever bytes the file held, the loader must return an object that carries a schema key.
    const vormelle::SettingsMap settings = vormelle::load_settings();
    if (!settings.is_object() || !settings.contains("schema"))
        std::abort();
    return 0;
}
