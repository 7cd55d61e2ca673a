/*
 * Works out where the application keeps its settings, autosaves and logs, and remembers the chosen
 * set for the process. base_dir_for picks a platform directory from an injected environment lookup
 * and home directory, and resolve_app_paths tries it and then two ".surtitles" fallbacks, keeping
 * the first whose three folders can be created and written. ensure_app_dirs resolves again on
 * every call and stores the result under a mutex; active_app_paths returns the stored set and
 * resolves only when none is stored yet.
 */
#include "core/app/app_paths.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vormelle {
namespace fs = std::filesystem;

namespace {

    // A variable set to the empty string counts as unset: APPDATA="" would otherwise give the
    // relative path "vormelle" instead of the fallback.
    std::optional<std::string> non_empty(const EnvironmentLookup& environment, const std::string& name)
    {
        auto value = environment(name);
        if (!value || value->empty())
            return std::nullopt;
        return value;
    }

    std::optional<std::string> process_environment(const std::string& name)
    {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr)
            return std::nullopt;
        return std::string(value);
    }

    bool make_writable_dir(const fs::path& dir)
    {
        std::error_code error;
        fs::create_directories(dir, error);
        // The error_code overloads never throw; a failure to create or a path that exists but is
        // no directory rejects this candidate.
        if (error || !fs::is_directory(dir, error))
            return false;
        // Existing is not enough: W_OK lets files be created inside and X_OK lets them be reached,
        // so a read-only folder moves on to the next candidate.
        return ::access(dir.c_str(), W_OK | X_OK) == 0;
    }

    AppPaths paths_in(const fs::path& base)
    {
        return AppPaths { base, base / "settings.json", base / "autosave", base / "logs" };
    }

    bool prepare(const AppPaths& paths)
    {
        return make_writable_dir(paths.base_dir) && make_writable_dir(paths.autosave_dir)
            && make_writable_dir(paths.logs_dir);
    }

    // Guards `active` only; resolution runs outside the lock, so two first callers may both
    // resolve and the later store wins.
    std::mutex active_mutex;
    std::optional<AppPaths> active;

} // namespace

OperatingSystem current_operating_system()
{
#if defined(_WIN32)
    return OperatingSystem::windows;
#elif defined(__APPLE__)
    return OperatingSystem::macos;
#elif defined(__linux__)
    return OperatingSystem::linux;
#else
    return OperatingSystem::other;
#endif
}

fs::path base_dir_for(
    OperatingSystem system, const EnvironmentLookup& environment, const fs::path& home, const std::string& app_name)
{
    switch (system) {
    case OperatingSystem::windows:
        if (auto appdata = non_empty(environment, "APPDATA"))
            return fs::path(*appdata) / app_name;
        // Windows without APPDATA falls back to the home folder, as systems outside the switch do
        // below.
        return home / kFallbackFolderName;
    case OperatingSystem::linux:
        if (auto config = non_empty(environment, "XDG_CONFIG_HOME"))
            return fs::path(*config) / app_name;
        return home / ".config" / app_name;
    case OperatingSystem::macos:
        return home / "Library" / "Application Support" / app_name;
    case OperatingSystem::other:
        break;
    }
    return home / kFallbackFolderName;
}

fs::path home_dir()
{
    // HOME wins when set and non-empty, then the password database; with neither, a failing
    // current_path yields an empty path, so later paths become relative.
    if (auto home = process_environment("HOME"); home && !home->empty())
        return *home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    std::error_code error;
    return fs::current_path(error);
}

fs::path platform_base_dir(const std::string& app_name)
{
    return base_dir_for(current_operating_system(), process_environment, home_dir(), app_name);
}

AppPaths resolve_app_paths(const std::string& app_name)
{
    std::error_code error;
    // On error cwd is empty and the last candidate becomes the relative ".surtitles".
    const fs::path cwd = fs::current_path(error);
    const std::vector<fs::path> candidates {
        platform_base_dir(app_name),
        home_dir() / kFallbackFolderName,
        cwd / kFallbackFolderName,
    };
    for (const auto& candidate : candidates) {
        AppPaths paths = paths_in(candidate);
        if (prepare(paths))
            return paths;
    }
    // Last resort without fallback: a failure here is the caller's to report.
    AppPaths last = paths_in(cwd / kFallbackFolderName);
    // These overloads take no error_code, so a failure throws filesystem_error to the caller.
    fs::create_directories(last.base_dir);
    fs::create_directories(last.autosave_dir);
    fs::create_directories(last.logs_dir);
    return last;
}

AppPaths ensure_app_dirs()
{
    AppPaths paths = resolve_app_paths();
    std::lock_guard lock(active_mutex);
    active = paths;
    return paths;
}

AppPaths active_app_paths()
{
    {
        std::lock_guard lock(active_mutex);
        if (active)
            return *active;
    }
    return ensure_app_dirs();
}

// Goes through ensure_app_dirs, so each call resolves again and replaces the active paths.
fs::path autosave_path() { return ensure_app_dirs().autosave_dir / "current_autosave.sproj"; }

fs::path logs_dir() { return ensure_app_dirs().logs_dir; }

fs::path log_path() { return logs_dir() / "vormelle.log"; }

fs::path project_backup_dir(const fs::path& project_path) { return project_path.parent_path() / "backups"; }

} // namespace vormelle
