// What the controller sends, the projection reads back into the same records: the style burst and the packet,
// with every field of the look set away from its default, and out-of-range values clamped to the shared ranges.
#include "core/projection/display_state.h"
#include "ipc/window_display.h"
#include "output/projection_packet.h"
#include "output/style_burst.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vormelle {
namespace {

    using Json = nlohmann::ordered_json;
    // Size of the display the window states are built for, passed to every apply call together
    // with the state.
    const projection::DisplaySize kHd { 1920, 1080 };

    // Every field of `record` moved away from its default, inside its range.
    template <typename Table, typename Record> Record moved(const Table& table, Record record)
    {
        // for_each_field visits each entry of the field table; an entry gives the member pointer
        // and, for numeric fields, the range the value must stay in.
        records::for_each_field(table, [&](const auto& entry) {
            auto& value = record.*entry.member;
            using Value = std::decay_t<decltype(value)>;
            // Ints become maximum - 1, or minimum + 1 when the value already is maximum - 1: for a
            // range 1..10, a default of 4 gives 9 and a default of 9 gives 2. Doubles take the
            // midpoint, e.g. 0.5..2.0 gives 1.25. Colours XOR red with 0x5a and set fixed green
            // and blue, so black becomes 0x5a, 0x12, 0x34.
            if constexpr (std::is_same_v<Value, int>)
                value = entry.range->maximum - 1 != value ? entry.range->maximum - 1 : entry.range->minimum + 1;
            else if constexpr (std::is_same_v<Value, double>)
                value = (entry.range->minimum + entry.range->maximum) / 2;
            else if constexpr (std::is_same_v<Value, bool>)
                value = !value;
            else if constexpr (std::is_same_v<Value, std::string>)
                value = "DejaVu Serif";
            else if constexpr (std::is_same_v<Value, Rgb>)
                value = Rgb { static_cast<std::uint8_t>(value.r ^ 0x5a), 0x12, 0x34 };
        });
        // The record is taken by value and returned, so the caller's copy changes only when it
        // assigns the result.
        return record;
    }

    // A look with every record moved, plus the frame hidden and placed, so no field can pass a
    // round trip just by matching its default.
    ProjectionLook moved_look()
    {
        ProjectionLook look;
        look.font = moved(projection_fields::font, look.font);
        look.layout = moved(projection_fields::layout, look.layout);
        look.style = moved(projection_fields::text_style, look.style);
        look.stage = moved(projection_fields::stage_style, look.stage);
        look.show_frame = false;
        look.frame_rect = FrameRect { 40, 600, 1200, 300 };
        return look;
    }

    TEST(ProjectionLookRoundTrip, TheStyleBurstGivesTheWindowTheLookItWasMadeFrom)
    {
        const ProjectionLook look = moved_look();
        const projection::DisplayState fresh = projection::initial_display_state(kHd, "Arial", 40);
        // These guards prove the moved look differs from the fresh state; without them the
        // equality checks below could pass without the burst doing anything.
        ASSERT_NE(fresh.font, look.font);
        ASSERT_NE(fresh.text_layout, look.layout);
        ASSERT_NE(fresh.style, look.style);
        ASSERT_NE(fresh.stage, look.stage);

        projection::DisplayState state = fresh;
        // Each message is turned into JSON and read back through apply_window_json, so the test
        // covers the wire encoding as well as the applying.
        for (const ipc::WindowMessage& message : style_burst_messages(look)) {
            const Json wire = ipc::to_json(message);
            EXPECT_TRUE(ipc::apply_window_json(state, wire, kHd).accepted) << wire.dump();
        }
        EXPECT_EQ(state.font, look.font);
        EXPECT_EQ(state.text_layout, look.layout);
        EXPECT_EQ(state.style, look.style);
        EXPECT_EQ(state.stage, look.stage);
        EXPECT_EQ(state.show_frame, look.show_frame);
        // The expected frame is written as a layout::Rect with the same four numbers that were
        // given as a FrameRect.
        EXPECT_EQ(state.frame, (layout::Rect { 40, 600, 1200, 300 }));
    }

    TEST(ProjectionLookRoundTrip, ThePacketGivesTheWindowTheTextFontLayoutAndStyle)
    {
        const ProjectionLook look = moved_look();
        // Only the composed text and the look are set; every other packet input keeps its default.
        const ProjectionPacket packet = build_projection_packet({ .composed_text = "Bonjour", .look = look });
        projection::DisplayState state = projection::initial_display_state(kHd, "Arial", 40);
        // The packet crosses in its dict form, so to_dict and apply_projection_packet are tested
        // as a pair.
        ASSERT_TRUE(projection::apply_projection_packet(state, packet.to_dict()));
        EXPECT_EQ(state.text, "Bonjour");
        EXPECT_EQ(state.font, look.font);
        EXPECT_EQ(state.text_layout, look.layout);
        EXPECT_EQ(state.style, look.style);
    }

    // The burst's bytes: one message per part of the look, each in its one JSON form (ipc/window_messages).
    TEST(ProjectionLookRoundTrip, TheStyleBurstsWireForm)
    {
        // A default look except for the frame rect, so the expected bytes show the defaults of
        // font, layout, text style and stage; the default show_frame gives a bare show_frame
        // message, and the rect gives set_frame.
        ProjectionLook look;
        look.frame_rect = FrameRect { 100, 777, 1720, 216 };
        std::vector<std::string> dumps;
        for (const ipc::WindowMessage& message : style_burst_messages(look))
            dumps.push_back(ipc::to_json(message).dump());
        // The messages are compared as a list in burst order, and each dump keeps its key order
        // because the JSON type is ordered.
        EXPECT_EQ(dumps,
            (std::vector<std::string> {
                R"({"type":"font","font":{"family":"Arial","effective_size":40,"scale_x":1.0,"scale_y":1.0}})",
                R"({"type":"layout","layout":{"max_lines":4,"language_gap_px":28,"line_spacing_px":0,"text_margin_px":20}})",
                R"({"type":"text_style","style":{"fg":[255,255,255],"bg":[0,0,0],"outline_px":3,"outline_color":[0,0,0],"shadow_px":3,"shadow_color":[0,0,0]}})",
                R"({"type":"stage_style","style":{"fg":[190,210,220],"bg":[0,0,0],"font_scale":0.72,"italic":true}})",
                R"({"type":"show_frame"})", R"({"type":"set_frame","rect":[100,777,1720,216]})" }));
    }

    // A console of an earlier release, whose supervisor restarted the window from a newer program file, sends its
    // style burst in the older generation: the window takes the same look from those bytes.
    TEST(ProjectionLookRoundTrip, TheOlderStyleBurstGivesTheSameLook)
    {
        // The older form sends one single-key map per field, and the frame switch as a bare
        // string; HIDE_FRAME corresponds to show_frame being false below.
        const std::vector<std::string> older { R"({"FONT_NAME":"DejaVu Serif"})", R"({"FONT_SIZE":52})",
            R"({"FONT_SCALE":[0.5,2.0]})", R"({"MAX_LINES":3})", R"({"LANGUAGE_GAP":30})", R"({"LINE_SPACING":4})",
            R"({"TEXT_MARGIN":12})",
            R"({"TEXT_FX":{"fg":[0,255,0],"bg":[0,0,0],"outline_px":7,"outline_color":[0,0,0],"shadow_px":2,"shadow_color":[1,2,3]}})",
            R"({"STAGE_TEXT_FX":{"fg":[9,8,7],"bg":[1,1,1],"font_scale":0.5,"italic":false}})", R"("HIDE_FRAME")",
            R"({"FRAME_RECT":[40,600,1200,300]})" };
        ProjectionLook look;
        // FONT_SCALE's pair supplies scale_x and then scale_y, and the layout numbers follow the
        // order max lines, language gap, line spacing, text margin, as in the older messages.
        look.font = ProjectionFont { "DejaVu Serif", 52, 0.5, 2.0 };
        look.layout = ProjectionLayout { 3, 30, 4, 12 };
        look.style = ProjectionTextStyle { { 0, 255, 0 }, kBlack, 7, kBlack, 2, { 1, 2, 3 } };
        look.stage = ProjectionStageStyle { { 9, 8, 7 }, { 1, 1, 1 }, 0.5, false };
        look.show_frame = false;
        look.frame_rect = FrameRect { 40, 600, 1200, 300 };

        projection::DisplayState from_older = projection::initial_display_state(kHd, "Arial", 40);
        for (const auto& message : older)
            EXPECT_TRUE(ipc::apply_window_json(from_older, Json::parse(message), kHd).accepted) << message;
        projection::DisplayState from_burst = projection::initial_display_state(kHd, "Arial", 40);
        for (const ipc::WindowMessage& message : style_burst_messages(look))
            ipc::apply_window_message(from_burst, message, kHd);
        // Comparing whole states catches any field, the frame included, that the two paths set
        // differently; the checks after it single out font and stage.
        EXPECT_TRUE(from_older == from_burst);
        EXPECT_EQ(from_older.font, look.font);
        EXPECT_EQ(from_older.stage, look.stage);
    }

    // A sender outside the controller's ranges: each older layout message, and the layout message, is clamped to the
    // range the controller's setters use, from above and from below.
    TEST(ProjectionLookRoundTrip, LayoutMessagesClampToTheSharedRanges)
    {
        // layout_messages pairs each older layout key with its member in ProjectionLayout and its
        // range.
        records::for_each_field(projection_fields::layout_messages, [&](const auto& entry) {
            for (const bool above : { true, false }) {
                projection::DisplayState state = projection::initial_display_state(kHd, "Arial", 40);
                // The value is sent 1000 past either end and must land exactly on that end: with a
                // range of 1..10, 1010 must give 10 and -999 must give 1.
                const int sent = above ? entry.range->maximum + 1000 : entry.range->minimum - 1000;
                ipc::apply_window_json(state, Json { { std::string(entry.key), sent } }, kHd);
                EXPECT_EQ(state.text_layout.*entry.member, above ? entry.range->maximum : entry.range->minimum)
                    << entry.key << (above ? " above" : " below");
                // The same out-of-range value is then sent in the typed layout message, with every
                // other layout field at its default.
                ProjectionLayout layout;
                layout.*entry.member = sent;
                Json typed = ipc::to_json(ipc::SetLayout { layout });
                projection::DisplayState typed_state = projection::initial_display_state(kHd, "Arial", 40);
                ipc::apply_window_json(typed_state, typed, kHd);
                // The typed path must clamp to the same value as the older key did.
                EXPECT_EQ(typed_state.text_layout.*entry.member, state.text_layout.*entry.member) << entry.key;
            }
        });
    }

} // namespace
} // namespace vormelle
