/*
 * Checks the OSC input settings helpers. check_osc_port accepts a JSON integer or a trimmed digit
 * string in 1 to 65535. It tells out-of-range values apart from anything that is not a whole
 * number, and the second kind of error echoes the field. osc_fields_from_settings reads the
 * enabled flag, host and port from a settings map, falling back to defaults. osc_status_text picks
 * one status line from the receiver's state.
 */
#include "ui/osc_input_settings.h"

#include <gtest/gtest.h>

namespace vormelle::testing {
namespace {

    TEST(OscInputSettings, PortFieldsAreWholeNumbersFrom1To65535)
    {
        // field is JSON, so numbers, strings, floats and null all go through the same check; port
        // is empty whenever error is set.
        struct Case {
            nlohmann::json field;
            std::optional<int> port;
            std::string error;
        };
        // The largest unsigned 64-bit value and a 20-digit string both give the range error, not
        // the whole-number error, so an overflow never wraps into range. JSON null is echoed as
        // "null", and the empty string is echoed as nothing after the colon.
        const Case cases[] = {
            { 9000, 9000, {} },
            { 1, 1, {} },
            { 65535, 65535, {} },
            { " 8000 ", 8000, {} },
            { 0, std::nullopt, "Port must be between 1 and 65535" },
            { -1, std::nullopt, "Port must be between 1 and 65535" },
            { 65536, std::nullopt, "Port must be between 1 and 65535" },
            { 18446744073709551615ULL, std::nullopt, "Port must be between 1 and 65535" },
            { "99999999999999999999", std::nullopt, "Port must be between 1 and 65535" },
            { "90a", std::nullopt, "Port must be a whole number: 90a" },
            { "", std::nullopt, "Port must be a whole number: " },
            { 9000.5, std::nullopt, "Port must be a whole number: 9000.5" },
            { nullptr, std::nullopt, "Port must be a whole number: null" },
        };
        // Each mismatch is labelled with the field's JSON text.
        for (const auto& c : cases) {
            const ui::OscPortCheck check = ui::check_osc_port(c.field);
            EXPECT_EQ(check.port, c.port) << c.field.dump();
            EXPECT_EQ(check.error, c.error) << c.field.dump();
        }
    }

    TEST(OscInputSettings, FieldsComeFromTheSettingsWithTheirDefaults)
    {
        // An empty object gives every default: disabled, the loopback host, and port 9000.
        const ui::OscInputFields defaults = ui::osc_fields_from_settings(SettingsMap::object());
        EXPECT_FALSE(defaults.enabled);
        EXPECT_EQ(defaults.host, "127.0.0.1");
        EXPECT_EQ(defaults.port, 9000);

        // A host of spaces is trimmed to empty and replaced by the loopback. Port 0 falls back to
        // the default here instead of being rejected the way check_osc_port rejects it.
        const ui::OscInputFields zero = ui::osc_fields_from_settings(
            SettingsMap { { "osc_in_enabled", true }, { "osc_in_host", "  " }, { "osc_in_port", 0 } });
        EXPECT_TRUE(zero.enabled);
        EXPECT_EQ(zero.host, "127.0.0.1") << "an empty host is the loopback";
        EXPECT_EQ(zero.port, 9000) << "a zero port is the default";

        // Both the host and the port are given; the host is trimmed of its surrounding spaces.
        const ui::OscInputFields given = ui::osc_fields_from_settings(
            SettingsMap { { "osc_in_enabled", true }, { "osc_in_host", " 0.0.0.0 " }, { "osc_in_port", "7000" } });
        EXPECT_EQ(given.host, "0.0.0.0");
        // Port is compared with the string "7000", so the field holds the value as entered, not a
        // parsed number.
        EXPECT_EQ(given.port, "7000") << "kept as entered until the receiver is configured";
    }

    // Precedence, as the cases show: listening beats a leftover error, an error beats the enabled
    // message, and the disabled text appears only when the last flag is false.
    TEST(OscInputSettings, StatusTextSaysWhetherTheReceiverListens)
    {
        EXPECT_EQ(ui::osc_status_text(true, "127.0.0.1", 9000, "", true), "Listening on 127.0.0.1:9000");
        EXPECT_EQ(ui::osc_status_text(true, "0.0.0.0", 7000, "old error", true), "Listening on 0.0.0.0:7000");
        EXPECT_EQ(ui::osc_status_text(false, "127.0.0.1", 9000, "Address already in use", true),
            "OSC error: Address already in use");
        EXPECT_EQ(ui::osc_status_text(false, "127.0.0.1", 9000, "", true), "OSC enabled, not listening");
        EXPECT_EQ(ui::osc_status_text(false, "127.0.0.1", 9000, "", false), "OSC disabled");
    }

} // namespace
} // namespace vormelle::testing
