/*
 * Applies one line of JSON text to an output backend: a map with a "schema" is sent as a packet,
 * and a map with a string "command" runs one of five output commands.
 */
#include "output/backend_script.h"

#include "core/text/text.h"
#include "output/projection_packet.h"

namespace vormelle {

std::string apply_backend_script_line(OutputBackend& backend, std::string_view line)
{
    if (text::is_blank(line))
        return {};
    // Parsed with exceptions turned off, so malformed text comes back as a discarded value and is
    // reported rather than thrown.
    const auto value = nlohmann::ordered_json::parse(line, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return "not a JSON object";
    // "schema" is checked first, so a map holding both "schema" and "command" is sent as a packet
    // and its command is ignored.
    if (value.contains("schema")) {
        backend.send_state(projection_packet_from_map(value));
        return {};
    }
    const auto command = value.find("command");
    if (command == value.end() || !command->is_string())
        return "neither a packet nor a command";
    const std::string& name = command->get_ref<const std::string&>();
    // Names are matched exactly. For live_lock, "enabled" defaults to false and only JSON true
    // compares equal to true, so 1 or "yes" leaves Live Lock off.
    if (name == "pause")
        backend.pause();
    else if (name == "resume")
        backend.resume();
    else if (name == "blackout")
        backend.blackout();
    else if (name == "panic_black")
        backend.panic_black();
    else if (name == "live_lock")
        backend.set_live_lock(value.value("enabled", false) == true);
    else
        return "unknown command: " + text::sanitize_utf8(name);
    return {};
}

} // namespace vormelle
