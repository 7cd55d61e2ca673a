#pragma once

#include "core/script/split_settings.h"
#include "show/show_settings.h"

#include <nlohmann/json_fwd.hpp>

// The "settings" group of a project and of the settings file's "runtime_settings": every show setting a project
// carries, under its stored name, in the order of the settings' field table.
namespace vormelle {

// The split settings the show's flat split fields describe.
SplitSettings current_split_settings(const ShowSettings& settings);
// Keeps `split`, bounded as the show bounds it, in the flat split fields; current_split_settings gives it back.
void store_split_settings(ShowSettings& settings, const SplitSettings& split);

nlohmann::ordered_json show_settings_group(const ShowSettings& settings);

// Reads a stored group over `settings`, each key by the reading rule of its row in show_settings_fields.h: a
// missing key (and a null one, except for booleans, where null is false, and the public base address, where it is
// empty) keeps the current value; numbers are converted, zero keeps the current value where a zero would make no
// sense; a value of the wrong type keeps the current value, so one bad setting never stops a project from opening.
// Ends with the ranges of normalize_show_settings. Anything but a map reads as an empty group.
void read_show_settings_group(const nlohmann::json& group, ShowSettings& settings);

} // namespace vormelle
