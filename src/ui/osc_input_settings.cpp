/*
 * Reads the OSC input fields from the settings map and checks them. Host and port are normalised
 * by the same functions the bridge and the status line use, so all of them see the same values.
 * Each check returns an error text instead of throwing.
 */
#include "ui/osc_input_settings.h"

#include "core/text/text.h"

#include <charconv>

namespace vormelle::ui {

OscInputFields osc_fields_from_settings(const SettingsMap& settings)
{
    OscInputFields fields;
    const auto enabled = settings.find("osc_in_enabled");
    // Anything but a JSON boolean, including the string "true", leaves OSC input disabled.
    fields.enabled = enabled != settings.end() && enabled->is_boolean() && enabled->get<bool>();
    const auto host = settings.find("osc_in_host");
    fields.host = clean_osc_host(host != settings.end() && host->is_string() ? host->get<std::string>() : "");
    const auto port = settings.find("osc_in_port");
    // Zero is compared as a double, so 0 and 0.0 both count as absent; any other value, even the
    // text "0" or a decimal, is kept as entered for check_osc_port to judge.
    const bool absent = port == settings.end() || port->is_null() || (port->is_number() && port->get<double>() == 0);
    fields.port = absent ? nlohmann::json(9000) : nlohmann::json(*port);
    return fields;
}

std::string clean_osc_host(std::string_view host)
{
    std::string cleaned = text::trim(host);
    return cleaned.empty() ? "127.0.0.1" : cleaned;
}

OscPortCheck check_osc_port(const nlohmann::json& field)
{
    constexpr const char* out_of_range = "Port must be between 1 and 65535";
    long long value = 0;
    if (field.is_number_unsigned()) {
        // Read unsigned first: a huge unsigned value would wrap when read as signed.
        const auto number = field.get<unsigned long long>();
        // Values above 65535 become 65536, which still fails the range check below and gets the
        // range message.
        value = number > 65535 ? 65536 : static_cast<long long>(number);
    } else if (field.is_number_integer()) {
        value = field.get<long long>();
    } else if (field.is_string()) {
        const std::string text = text::trim(field.get<std::string>());
        // from_chars accepts a leading '-', so "-5" parses and then fails the range check; text
        // such as "90a" or "9000.5" stops early and is quoted in the error.
        const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || end != text.data() + text.size())
            return { std::nullopt, "Port must be a whole number: " + field.get<std::string>() };
        // Digits too large for long long give result_out_of_range, which is reported as the range
        // message rather than as not a number.
        if (status != std::errc())
            return { std::nullopt, out_of_range };
    } else {
        // Floating-point values, booleans, null, arrays and objects land here, so 9000.0 is
        // rejected even though its value is whole.
        return { std::nullopt, "Port must be a whole number: " + field.dump() };
    }
    if (value < 1 || value > 65535)
        return { std::nullopt, out_of_range };
    return { static_cast<int>(value), {} };
}

std::string osc_status_text(bool running, std::string_view host, int port, std::string_view error, bool enabled)
{
    // Running wins over a stored error, so a receiver that did start always reads as listening.
    if (running)
        return "Listening on " + std::string(host) + ":" + std::to_string(port);
    if (!error.empty())
        return "OSC error: " + std::string(error);
    return enabled ? "OSC enabled, not listening" : "OSC disabled";
}

} // namespace vormelle::ui
