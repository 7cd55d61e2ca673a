/*
 * Checks build_projection_packet and the packet's dict form: the fixed key order and default
 * values, how the slide number and count are derived, how the output state string sets the paused,
 * blackout and panic flags and blanks the composed text, how colours are written, how out-of-range
 * numbers take defaults or bounds, and how texts are normalised. Every packet gets a new packet id
 * and the current time, so those two are checked by pattern only.
 */
#include "output/projection_packet.h"

#include <gtest/gtest.h>

#include <regex>

namespace vormelle {
namespace {

    using Json = nlohmann::ordered_json;

    // items() of an ordered JSON object walks the keys in insertion order, so the result shows the
    // order to_dict wrote them in.
    std::vector<std::string> keys_of(const Json& map)
    {
        std::vector<std::string> keys;
        for (const auto& [key, value] : map.items())
            keys.push_back(key);
        return keys;
    }

    TEST(ProjectionPacket, DefaultPacketHasEveryFieldInOrder)
    {
        const Json packet = build_projection_packet({}).to_dict();
        // The whole list is compared, so adding, removing or moving a key anywhere in the packet
        // fails here.
        EXPECT_EQ(keys_of(packet),
            (std::vector<std::string> { "schema", "packet_id", "show_id", "timestamp", "slide_number", "slide_count",
                "slide_stable_id", "projection_mode", "output_state", "live_lock", "paused", "blackout", "panic_black",
                "text_role", "is_black_slide", "is_comment_slide", "flags", "lines", "composed_text", "font", "layout",
                "style", "diagnostics" }));
        EXPECT_EQ(packet["schema"], "vormelle.projection.v1");
        // 32 lowercase hex digits with 4 as the thirteenth and one of 8, 9, a or b as the
        // seventeenth: the shape of a random UUID written without dashes.
        EXPECT_TRUE(std::regex_match(
            packet["packet_id"].get<std::string>(), std::regex("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}")));
        // UTC time to the millisecond, ending in Z.
        EXPECT_TRUE(std::regex_match(
            packet["timestamp"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
        EXPECT_EQ(packet["font"], Json::parse(R"({"family":"Arial","effective_size":40,"scale_x":1.0,"scale_y":1.0})"));
        EXPECT_EQ(packet["layout"].dump(),
            R"({"max_lines":4,"language_gap_px":28,"line_spacing_px":0,"text_margin_px":20,"frame_rect":[0,0,0,0],"safe_margins":{"left":0,"right":0,"top":0,"bottom":0}})");
        EXPECT_EQ(packet["style"].dump(),
            R"({"fg":"#ffffff","bg":"#000000","outline_px":3,"outline_color":"#000000","shadow_px":3,"shadow_color":"#000000","stage":{"fg":[190,210,220],"bg":[0,0,0],"font_scale":0.72,"italic":true}})");
        // An empty warning object and version 0; with no title or audience set, no key for them
        // appears.
        EXPECT_EQ(packet["diagnostics"].dump(), R"({"projection_warning":{},"state_version":0})");
        // Even with no texts there are three lines, each carrying role, text, visible and
        // language; index 1 is translation_1.
        ASSERT_EQ(packet["lines"].size(), 3u);
        EXPECT_EQ(packet["lines"][1].dump(), R"({"role":"translation_1","text":"","visible":false,"language":""})");
        // Two packets built from the same input still differ in id.
        EXPECT_NE(build_projection_packet({}).packet_id, build_projection_packet({}).packet_id);
    }

    TEST(ProjectionPacket, SlideNumberIsZeroWithoutSlides)
    {
        // slide_number is slide_index + 1, or 0 when there are no slides or the index is negative:
        // index 5 of 0 gives 0, index 0 of 12 gives 1, index -3 of 12 gives 0.
        EXPECT_EQ(build_projection_packet({ .slide_index = 5, .slide_count = 0 }).slide_number, 0);
        EXPECT_EQ(build_projection_packet({ .slide_index = 0, .slide_count = 12 }).slide_number, 1);
        EXPECT_EQ(build_projection_packet({ .slide_index = -3, .slide_count = 12 }).slide_number, 0);
        // A negative slide count is stored as 0.
        EXPECT_EQ(build_projection_packet({ .slide_count = -4 }).slide_count, 0);
    }

    // `stored` is the normalised output state, the three bools are the flags expected for it, and
    // `composed` is the composed text left after the state is applied.
    struct StateCase {
        const char* name;
        const char* output_state;
        const char* stored;
        bool paused, blackout, panic_black;
        const char* composed;
    };

    class OutputStates : public ::testing::TestWithParam<StateCase> { };

    TEST_P(OutputStates, SetTheFlagsAndDarkStatesDropTheComposedText)
    {
        const auto& c = GetParam();
        const ProjectionPacket packet = build_projection_packet(
            { .output_state = c.output_state, .original = "Bonjour", .composed_text = "Bonjour" });
        EXPECT_EQ(packet.output_state, c.stored);
        EXPECT_EQ(packet.paused, c.paused);
        EXPECT_EQ(packet.blackout, c.blackout);
        EXPECT_EQ(packet.panic_black, c.panic_black);
        EXPECT_EQ(packet.composed_text, c.composed);
        EXPECT_EQ(packet.lines[0].text, "Bonjour");
    }

    // Matching ignores case ("PAUSED", "Panic_Black") and stores the lowercase name, and an empty
    // state becomes normal. Only blackout and panic_black clear the composed text; lines[0] keeps
    // the original in every case.
    INSTANTIATE_TEST_SUITE_P(States, OutputStates,
        ::testing::Values(StateCase { "normal", "normal", "normal", false, false, false, "Bonjour" },
            StateCase { "empty", "", "normal", false, false, false, "Bonjour" },
            StateCase { "paused_upper", "PAUSED", "paused", true, false, false, "Bonjour" },
            StateCase { "blackout", "blackout", "blackout", false, true, false, "" },
            StateCase { "panic_black", "Panic_Black", "panic_black", false, false, true, "" }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(ProjectionPacket, TextColoursAreWrittenAsHexAndStageColoursAsLists)
    {
        // The default stage block with only fg changed; stage colours stay in list form.
        const Json stage = Json::parse(R"({"fg":[1,2,3],"bg":[0,0,0],"font_scale":0.72,"italic":true})");
        ProjectionLook look;
        look.style.fg = { 0xff, 0xaa, 0x00 };
        look.style.bg = { 255, 0, 12 };
        look.style.outline_color = { 1, 2, 3 };
        look.style.shadow_color = { 0xfa, 0x00, 0xff };
        look.stage.fg = { 1, 2, 3 };
        const Json wire = build_projection_packet({ .look = look }).to_dict();
        // Each text colour becomes #rrggbb in lowercase hex, two digits per channel: 255, 0, 12
        // gives #ff000c.
        EXPECT_EQ(wire["style"]["fg"], "#ffaa00");
        EXPECT_EQ(wire["style"]["bg"], "#ff000c");
        EXPECT_EQ(wire["style"]["outline_color"], "#010203");
        EXPECT_EQ(wire["style"]["shadow_color"], "#fa00ff");
        EXPECT_EQ(wire["style"]["stage"], stage);
        EXPECT_EQ(wire["style"]["stage"]["fg"], Json::array({ 1, 2, 3 }));
    }

    TEST(ProjectionPacket, NumbersTakeTheirDefaultsAndBounds)
    {
        ProjectionLook look;
        // An empty family, size 0 and scale_x 0 take the defaults Arial, 40 and 1.0, while a
        // scale_y of 7.5 is kept as given.
        look.font = { .family = "", .effective_size = 0, .scale_x = 0, .scale_y = 7.5 };
        // max_lines 0 takes the default 4, but a language gap of 0 stays 0, and negative spacing
        // and margin are raised to 0.
        look.layout = { .max_lines = 0, .language_gap_px = 0, .line_spacing_px = -3, .text_margin_px = -1 };
        look.frame_rect = FrameRect { 10, 20, 300, 80 };
        look.style.outline_px = -2;
        look.style.shadow_px = 4;
        const ProjectionPacket packet = build_projection_packet({ .look = look });
        const Json wire = packet.to_dict();
        EXPECT_EQ(wire["font"]["family"], "Arial");
        EXPECT_EQ(wire["font"]["effective_size"], 40);
        EXPECT_EQ(wire["font"]["scale_x"], 1.0);
        EXPECT_EQ(wire["font"]["scale_y"], 7.5);
        EXPECT_EQ(wire["layout"]["max_lines"], 4);
        EXPECT_EQ(wire["layout"]["language_gap_px"], 0);
        EXPECT_EQ(wire["layout"]["line_spacing_px"], 0);
        EXPECT_EQ(wire["layout"]["text_margin_px"], 0);
        EXPECT_EQ(wire["layout"]["frame_rect"], Json::array({ 10, 20, 300, 80 }));
        // A negative outline width becomes 0; a positive shadow width is kept.
        EXPECT_EQ(wire["style"]["outline_px"], 0);
        EXPECT_EQ(wire["style"]["shadow_px"], 4);
        look.font.effective_size = -5;
        // A negative size is not treated like zero: it is raised to 1 rather than replaced by the
        // default 40.
        EXPECT_EQ(build_projection_packet({ .look = look }).to_dict()["font"]["effective_size"], 1);
    }

    TEST(ProjectionPacket, BlocksKeepTheirTextsWithLineFeedsOnly)
    {
        // Carriage returns, alone or before a line feed, become line feeds, and surrounding spaces
        // stay: " a\r\nb\rc " gives " a\nb\nc ".
        const ProjectionPacket packet = build_projection_packet({ .original = " a\r\nb\rc ",
            .translation_1 = "x",
            .translation_2 = "y",
            .original_visible = true,
            .translation_2_visible = true,
            .language_1 = "en",
            .language_2 = "de",
            .text_role = "stage",
            .is_black_slide = true,
            .composed_text = "a\r\nb",
            .flags = { "BLACK", "PIN" },
            .projection_warning = Json { { "visible", true } },
            .state_version = 17 });
        EXPECT_EQ(packet.lines[0].text, " a\nb\nc ");
        EXPECT_TRUE(packet.lines[0].visible);
        // translation_1_visible is left unset, so that line stays hidden even though it has text.
        EXPECT_FALSE(packet.lines[1].visible);
        EXPECT_EQ(packet.lines[1].language, "en");
        EXPECT_EQ(packet.lines[2].language, "de");
        EXPECT_EQ(packet.composed_text, "a\nb");
        EXPECT_EQ(packet.text_role, "stage");
        EXPECT_TRUE(packet.is_black_slide);
        EXPECT_EQ(packet.to_dict()["flags"], Json::array({ "BLACK", "PIN" }));
        EXPECT_EQ(packet.diagnostics.projection_warning["visible"], true);
        EXPECT_EQ(packet.diagnostics.state_version, 17);
        // text_role is matched exactly, unlike the output state: "Stage" is not "stage" and falls
        // back to normal.
        EXPECT_EQ(build_projection_packet({ .text_role = "Stage" }).text_role, "normal");
    }

} // namespace
} // namespace vormelle
