#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>

// Whether the console offers, at start, to recover the autosave file, and how a refusal is remembered.
namespace vormelle {

// Only for an empty show, an autosave file that exists and is not empty, whose modification time differs by at
// least 0.001 s from "ignored_autosave_mtime", and that is newer than "last_project" when that file exists.
bool should_offer_autosave_recovery(
    bool show_is_empty, const std::filesystem::path& autosave_file, const nlohmann::ordered_json& settings);

// The autosave file's modification time in seconds since the epoch: what a refusal stores as
// "ignored_autosave_mtime". 0 when the file cannot be read.
double autosave_modification_time(const std::filesystem::path& autosave_file);

} // namespace vormelle
