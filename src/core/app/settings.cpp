#include "core/app/settings.h"

#include "core/app/app_paths.h"
#include "core/app/atomic_file.h"
#include "core/app/log_modules.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vormelle {
namespace fs = std::filesystem;

namespace {

    std::recursive_mutex update_mutex;
    std::atomic<bool> unusable_directory_reported { false };

    // The kind of value a known key holds: a number of either form counts as a number, and a key whose default
    // is null (no screen or frame chosen yet) takes any value.
    bool same_kind(const SettingsMap& value, const SettingsMap& default_value)
    {
        if (default_value.is_null())
            return true;
        if (default_value.is_number())
            return value.is_number();
        return value.type() == default_value.type();
    }

} // namespace

SettingsMap with_default_types(const SettingsMap& file)
{
    SettingsMap checked = file;
    const SettingsMap& defaults = default_settings();
    for (auto& [key, value] : checked.items()) {
        const auto known = defaults.find(key);
        if (known == defaults.end() || same_kind(value, *known))
            continue;
        // Hand-edited files happen ("autosave_enabled": 1): the key goes back to its default, and no page that
        // reads it meets a value of a kind it does not expect.
        settings_log()->warn("Setting \"{}\" holds {} where {} is expected; using the default {}", key, value.dump(),
            known->type_name(), known->dump());
        value = *known;
    }
    return checked;
}

const SettingsMap& default_settings()
{
    static const SettingsMap defaults = [] {
        SettingsMap map = SettingsMap::object();
        map["schema"] = 1;
        map["last_project"] = "";
        map["control_window_geometry"] = "";
        map["ui_pane_layout"] = SettingsMap::object();
        map["projection_screen_index"] = nullptr;
        map["projection_frame_rect"] = nullptr;
        map["autosave_enabled"] = true;
        map["autosave_interval_sec"] = 60;
        map["ignored_autosave_mtime"] = 0;
        map["runtime_settings"] = SettingsMap::object();
        map["osc_in_enabled"] = false;
        map["osc_in_host"] = "127.0.0.1";
        map["osc_in_port"] = 9000;
        map["reopen_last_project"] = true;
        map["recent_projects"] = SettingsMap::array();
        // How the start-up chooser showed the projection last time, offered again on a single display.
        map["projection_window_mode"] = "full_screen";
        return map;
    }();
    return defaults;
}

SettingsMap merge_over_defaults(const SettingsMap& overlay)
{
    SettingsMap merged = default_settings();
    if (overlay.is_object()) {
        for (const auto& [key, value] : overlay.items())
            merged[key] = value;
    }
    return merged;
}

SettingsMap load_settings()
{
    fs::path path;
    try {
        path = ensure_app_dirs().settings_path;
    } catch (const std::exception& failure) {
        // Without an application directory the show still runs on the defaults; the console asks for the settings
        // many times, and one line says it all.
        if (!unusable_directory_reported.exchange(true))
            settings_log()->error("No usable application directory; running with default settings: {}", failure.what());
        return default_settings();
    }
    std::error_code error;
    if (!fs::exists(path, error))
        return default_settings();
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open " + path.string());
        std::ostringstream content;
        content << in.rdbuf();
        if (in.bad())
            throw std::runtime_error("cannot read " + path.string());
        SettingsMap file = SettingsMap::parse(content.str());
        if (!file.is_object())
            throw std::runtime_error("settings root is not an object");
        return merge_over_defaults(with_default_types(file));
    } catch (const std::exception& failure) {
        settings_log()->error("Could not load settings; using defaults: {}", failure.what());
        return default_settings();
    }
}

void save_settings(const SettingsMap& settings)
{
    const fs::path path = ensure_app_dirs().settings_path;
    const std::string text = merge_over_defaults(settings).dump(2, ' ', false, SettingsMap::error_handler_t::replace);
    // Owner-only: the file may hold the translation service's API key.
    write_file_atomically(path, text, {}, FileAccess::owner_only);
}

SettingsMap update_settings(const SettingsMap& changes)
{
    std::lock_guard lock(update_mutex);
    SettingsMap settings = load_settings();
    if (changes.is_object()) {
        for (const auto& [key, value] : changes.items())
            settings[key] = value;
    }
    save_settings(settings);
    return merge_over_defaults(settings);
}

} // namespace vormelle
