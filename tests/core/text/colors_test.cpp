/*
 * Tests color parsing and formatting. rgb() reads a hex string or a numeric list into an Rgb and
 * returns the given fallback for anything it cannot read. packet_color() writes lowercase
 * '#rrggbb' text from either form, also with a fallback, and to_hex_color formats an Rgb the same
 * way.
 */
#include "core/text/colors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vormelle {
namespace {

    using Json = nlohmann::ordered_json;

    struct RgbCase {
        const char* name;
        Json value;
        Rgb expected;
    };

    class RgbParsing : public ::testing::TestWithParam<RgbCase> { };

    TEST_P(RgbParsing, ReadsHexTextOrTriplesElseFallsBack)
    {
        // Every row uses {1, 2, 3} as the fallback, so an expected {1, 2, 3} means the value was
        // rejected.
        EXPECT_EQ(rgb(GetParam().value, Rgb { 1, 2, 3 }), GetParam().expected);
    }

    // Hex text may carry a '#', surrounding spaces and either case. A list uses its first three
    // numbers, clamped to 0–255 and truncated, so 254.7 gives 254, and extra items are ignored.
    // Five digits, a non-hex digit, a two-item list, a text item, a bare number and null all give
    // the fallback.
    INSTANTIATE_TEST_SUITE_P(Values, RgbParsing,
        ::testing::Values(RgbCase { "hash_upper", "#BED2DC", { 190, 210, 220 } },
            RgbCase { "bare_lower_spaced", "  bed2dc ", { 190, 210, 220 } },
            RgbCase { "triple_clamped", Json::array({ 300, -1, 20 }), { 255, 0, 20 } },
            RgbCase { "longer_list", Json::array({ 1, 2, 3, 4 }), { 1, 2, 3 } },
            RgbCase { "floats_truncated", Json::array({ 1.9, 2.2, 254.7 }), { 1, 2, 254 } },
            RgbCase { "five_digits", "#12345", { 1, 2, 3 } }, RgbCase { "bad_digits", "#12345g", { 1, 2, 3 } },
            RgbCase { "short_list", Json::array({ 1, 2 }), { 1, 2, 3 } },
            RgbCase { "text_item", Json::array({ 1, "x", 3 }), { 1, 2, 3 } }, RgbCase { "number", 7, { 1, 2, 3 } },
            RgbCase { "null", Json(), { 1, 2, 3 } }),
        [](const auto& info) { return std::string(info.param.name); });

    struct PacketColorCase {
        const char* name;
        Json value;
        const char* expected;
    };

    class PacketColor : public ::testing::TestWithParam<PacketColorCase> { };

    TEST_P(PacketColor, WritesLowerCaseHashHexElseFallsBack)
    {
        // '#fallbk' is the fallback, so it shows up in rows that are rejected.
        EXPECT_EQ(packet_color(GetParam().value, "#fallbk"), GetParam().expected);
    }

    // Hash text is trimmed and lower-cased without checking its digits, so '#GGGGGG' passes
    // through. Three-digit hex and text without '#' fall back. A list is clamped as in rgb(), so
    // {300, -4, 12} gives ff, 00 and 0c.
    INSTANTIATE_TEST_SUITE_P(Values, PacketColor,
        ::testing::Values(PacketColorCase { "upper_text", "#FFAA00", "#ffaa00" },
            PacketColorCase { "spaced_text", " #FFAA00 ", "#ffaa00" },
            PacketColorCase { "digits_unchecked", "#GGGGGG", "#gggggg" },
            PacketColorCase { "triple", Json::array({ 300, -4, 12 }), "#ff000c" },
            PacketColorCase { "short_hex", "#FA0", "#fallbk" }, PacketColorCase { "no_hash", "ffaa00", "#fallbk" },
            PacketColorCase { "short_list", Json::array({ 1, 2 }), "#fallbk" },
            PacketColorCase { "text_item", Json::array({ "a", 2, 3 }), "#fallbk" }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(Colors, HexTextIsLowerCase) { EXPECT_EQ(to_hex_color(Rgb { 190, 210, 220 }), "#bed2dc"); }

} // namespace
} // namespace vormelle
