#pragma once

#include <nlohmann/json_fwd.hpp>

namespace vormelle {

// The settings file is one JSON object whose key order is kept as written.
using SettingsMap = nlohmann::ordered_json;

// The defaults, in the order they are written to a fresh file.
const SettingsMap& default_settings();

// Defaults overlaid key by key with `overlay` (shallow: an object value replaces the default object whole).
// Keys the defaults do not know are kept after the known ones.
SettingsMap merge_over_defaults(const SettingsMap& overlay);

// `file` with every known key whose value is of another kind than its default's (a number for a switch, null for a
// number) set back to the default, each logged as a warning. Unknown keys are kept as they are.
SettingsMap with_default_types(const SettingsMap& file);

// Defaults overlaid with the settings file. A missing file gives the defaults; an unreadable or corrupt one gives
// the defaults and one error line in the log. No usable application directory gives the defaults too, logged once
// per process. Never throws.
SettingsMap load_settings();

// Writes the defaults overlaid with `settings` through a temporary file of its own beside "settings.json" that is
// flushed to disk and renamed over it, readable by its owner only (it may hold the translation service's API key).
// Errors are thrown to the caller, who logs them and goes on with the values in memory.
void save_settings(const SettingsMap& settings);

// Load, overlay `changes`, save and return what was saved. Calls from several threads are serialised.
SettingsMap update_settings(const SettingsMap& changes);

} // namespace vormelle
