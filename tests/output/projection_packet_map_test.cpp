// A packet read back from its wire form is the packet that was written: what `vormelle-tool serve-web` is fed by
// another program it serves as the controller would have.
#include "output/projection_packet.h"

#include <gtest/gtest.h>

#include <functional>

namespace vormelle {
namespace {

    using Json = nlohmann::ordered_json;

    // Each case builds its packet through a function, so a fresh packet is made when the test
    // runs.
    struct MapCase {
        const char* name;
        std::function<ProjectionPacket()> make;
    };

    class PacketMaps : public ::testing::TestWithParam<MapCase> { };

    TEST_P(PacketMaps, ReadBackToTheSameWireForm)
    {
        const Json written = GetParam().make().to_dict();
        // The written dict is read back and written again; equal dumps of the ordered JSON mean no
        // field was lost, changed or reordered along the way.
        EXPECT_EQ(projection_packet_from_map(written).to_dict().dump(), written.dump());
    }

    // Sets every input away from its default, including a CRLF original, flags and a warning, and
    // then fills in the diagnostics title and audience, which have no input of their own in
    // build_projection_packet.
    ProjectionPacket full_packet()
    {
        const ProjectionLook look { .font = { "DejaVu Serif", 52, 1.25, 0.8 },
            .layout = { 3, 12, 4, 30 },
            .style = { Rgb { 0xff, 0xee, 0x00 }, Rgb { 16, 16, 16 }, 2, Rgb { 1, 2, 3 }, 5, Rgb { 4, 5, 6 } },
            .stage = { { 1, 2, 3 }, { 4, 5, 6 }, 0.9, false },
            .show_frame = true,
            .frame_rect = FrameRect { 100, 777, 1720, 216 } };
        ProjectionPacket packet = build_projection_packet({ .show_id = "show-1",
            .slide_index = 3,
            .slide_count = 9,
            .slide_stable_id = "s-4",
            .projection_mode = "original_translation",
            .output_state = "paused",
            .live_lock = true,
            .original = "Bonjour\r\ntoi",
            .translation_1 = "Hello",
            .translation_2 = "Hallo",
            .original_visible = true,
            .translation_1_visible = true,
            .language_1 = "en",
            .language_2 = "de",
            .text_role = "stage",
            .is_comment_slide = true,
            .composed_text = "Bonjour\n\nHello",
            .flags = { "COMMENT", "PIN" },
            .look = look,
            .projection_warning = Json { { "visible", true }, { "message", "1 wrapped line(s) hidden" } },
            .state_version = 42 });
        packet.diagnostics.show_title = "Rosa & Co";
        PacketAudience audience;
        audience.enabled = true;
        audience.translation_2 = false;
        audience.languages = Json::array({ Json { { "id", "en" }, { "channel", "translation_1" } } });
        packet.diagnostics.audience = audience;
        return packet;
    }

    INSTANTIATE_TEST_SUITE_P(Packets, PacketMaps,
        ::testing::Values(MapCase { "built_with_defaults", [] { return build_projection_packet({}); } },
            MapCase { "every_field_set", full_packet },
            MapCase { "blacked_out", [] { return build_projection_packet({ .output_state = "blackout" }); } },
            MapCase { "title_without_audience",
                [] {
                    // Only a title in diagnostics, so reading back must not add an audience that
                    // was never written.
                    ProjectionPacket packet = build_projection_packet({ .slide_count = 1 });
                    packet.diagnostics.show_title = "Vormelle";
                    return packet;
                } }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(PacketMaps, WhatIsMissingOrUnreadableTakesTheDefault)
    {
        // The map mixes a wrong type (slide_number as a string), partial objects (font and style
        // each missing keys), a colour in hex form, a line without `visible`, and a key the packet
        // has no field for.
        const ProjectionPacket read = projection_packet_from_map(Json::parse(
            R"({"schema":"vormelle.projection.v1","slide_number":"x","font":{"family":"DejaVu Sans","scale_x":2},
                "style":{"fg":"#ffee00"},"lines":[{"role":"original","text":"Bonjour"}],"unknown":1})"));
        const ProjectionPacket defaults;
        EXPECT_EQ(read.slide_number, defaults.slide_number);
        EXPECT_EQ(read.font.family, "DejaVu Sans");
        // A scale_x given as the integer 2 is still read as a number.
        EXPECT_EQ(read.font.scale_x, 2.0);
        EXPECT_EQ(read.font.effective_size, defaults.font.effective_size);
        // A hex colour string is read back into an Rgb, the same form to_dict writes text colours
        // in.
        EXPECT_EQ(read.style.fg, (Rgb { 0xff, 0xee, 0x00 }));
        EXPECT_EQ(read.style.bg, defaults.style.bg);
        ASSERT_EQ(read.lines.size(), 1U);
        EXPECT_EQ(read.lines[0].text, "Bonjour");
        // A line without `visible` counts as visible.
        EXPECT_TRUE(read.lines[0].visible);
        // Unknown keys are dropped and do not reappear in the written form.
        EXPECT_FALSE(read.to_dict().contains("unknown"));
    }

} // namespace
} // namespace vormelle
