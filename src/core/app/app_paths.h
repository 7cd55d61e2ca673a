#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vormelle {

inline constexpr const char* kAppFolderName = "vormelle";
inline constexpr const char* kFallbackFolderName = ".surtitles";

struct AppPaths {
    std::filesystem::path base_dir;
    std::filesystem::path settings_path;
    std::filesystem::path autosave_dir;
    std::filesystem::path logs_dir;
};

enum class OperatingSystem { windows, linux, macos, other };

OperatingSystem current_operating_system();

// Looks an environment variable up; empty optional when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

// The application directory for a given system, environment and home directory. Pure, so every system's rule
// can be checked on any machine.
std::filesystem::path base_dir_for(OperatingSystem system, const EnvironmentLookup& environment,
    const std::filesystem::path& home, const std::string& app_name = kAppFolderName);

// The user's home directory, or the current working directory when none can be determined.
std::filesystem::path home_dir();

std::filesystem::path platform_base_dir(const std::string& app_name = kAppFolderName);

// Tries the platform directory, then ".surtitles" in the home directory, then in the working directory; the first
// one where the directory and its "autosave" and "logs" folders exist and are writable wins. Throws
// std::filesystem::filesystem_error when even the last resort cannot be created.
AppPaths resolve_app_paths(const std::string& app_name = kAppFolderName);

// Resolves again and makes the result the active paths; returns them.
AppPaths ensure_app_dirs();

// The paths resolved by the last ensure_app_dirs() (resolving them on first use).
AppPaths active_app_paths();

std::filesystem::path autosave_path();
std::filesystem::path logs_dir();
std::filesystem::path log_path();
std::filesystem::path project_backup_dir(const std::filesystem::path& project_path);

} // namespace vormelle
