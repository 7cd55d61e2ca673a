#pragma once

#include "core/app/settings.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// The console's OSC input fields and their checks, as pure functions so that they are tested without a window.
namespace vormelle::ui {

// What the OSC page of the setup center edits; read from the settings keys "osc_in_enabled", "osc_in_host" and
// "osc_in_port". The port is kept as entered (a number or text) until the receiver is configured.
struct OscInputFields {
    bool enabled = false;
    std::string host = "127.0.0.1";
    nlohmann::json port = 9000;
};

// The fields from the settings map: an empty host is "127.0.0.1", an absent or zero port is 9000.
OscInputFields osc_fields_from_settings(const SettingsMap& settings);

// The trimmed host; "127.0.0.1" when nothing is left.
std::string clean_osc_host(std::string_view host);

// A port field read as a port: an integer (or decimal text of one) within 1 to 65535.
struct OscPortCheck {
    std::optional<int> port;
    std::string error; // "Port must be between 1 and 65535", or why the field is not a number
};
OscPortCheck check_osc_port(const nlohmann::json& field);

// The OSC status line: "Listening on {host}:{port}" while the receiver runs, else "OSC error: {error}" after a
// failure, else "OSC enabled, not listening" or "OSC disabled".
std::string osc_status_text(bool running, std::string_view host, int port, std::string_view error, bool enabled);

} // namespace vormelle::ui
