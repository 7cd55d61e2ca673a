// How the projection window takes what the pipe brings: the messages the console writes, and the older message
// generation that a console of an earlier release still writes (ipc/older_messages.h), each through the one path
// from a message to the display state.
#include "ipc/window_display.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

namespace vormelle::ipc {
namespace {

    using namespace vormelle::projection;
    using Json = nlohmann::ordered_json;
    // The display size used both to build the fresh state and to clamp rectangles; a FRAME_RECT
    // wider than 1920 is cut to 1920.
    const DisplaySize kHd { 1920, 1080 };

    // The starting state every test builds on, with the family Arial at size 40.
    DisplayState fresh() { return initial_display_state(kHd, "Arial", 40); }

    struct MessageCase {
        const char* name;
        Json message;
        // accepted is what apply_window_json must report, even for rows where the state stays as
        // it was.
        bool accepted;
        std::function<void(DisplayState&)> expect; // applied to a fresh state: the state the message must give
    };

    class PipeMessages : public ::testing::TestWithParam<MessageCase> { };

    TEST_P(PipeMessages, ChangeExactlyWhatTheyName)
    {
        DisplayState state = fresh();
        // The text is set to something non-empty first, so a message that clears the text can be
        // told apart from one that keeps it.
        state.text = "before";
        // The expected state starts as a copy and takes only the row's change, so comparing whole
        // states shows that nothing else moved.
        DisplayState expected = state;
        GetParam().expect(expected);
        const ipc::MessageOutcome outcome = apply_window_json(state, GetParam().message, kHd);
        EXPECT_EQ(outcome.accepted, GetParam().accepted);
        // None of these rows is a quit message.
        EXPECT_FALSE(outcome.quit);
        EXPECT_TRUE(state == expected);
    }

    // For rows where the message must leave the state exactly as it was, accepted or not.
    const auto kUnchanged = [](DisplayState&) {};

    // Rows to read together: FONT_SIZE 500 becomes 300, and text holding a number is trimmed and
    // read; FRAME_RECT [0,0,5000,20] becomes [0,0,1920,50], width cut to the display and height
    // raised to 50, and rect numbers truncate, 10.7 to 10; MAX_LINES 0 becomes 1, LANGUAGE_GAP 999
    // becomes 240, LINE_SPACING 7.9 becomes 7, TEXT_MARGIN -4 becomes 0; a TEXT_ROLE other than
    // stage becomes normal; in first_row_wins only FONT_SIZE changes although MAX_LINES comes
    // first, so the key applied does not follow message order; a structured next is not accepted.
    INSTANTIATE_TEST_SUITE_P(Messages, PipeMessages,
        ::testing::Values(MessageCase { "text", "Bonjour", true, [](DisplayState& s) { s.text = "Bonjour"; } },
            MessageCase { "empty_text", "", true, [](DisplayState& s) { s.text = ""; } },
            MessageCase { "hide_frame", "HIDE_FRAME", true, [](DisplayState& s) { s.show_frame = false; } },
            MessageCase { "structured_hide", Json { { "type", "hide" } }, true, [](DisplayState& s) { s.show_frame = false; } },
            MessageCase { "font_name", Json { { "FONT_NAME", "DejaVu Serif" } }, true,
                [](DisplayState& s) { s.font.family = "DejaVu Serif"; } },
            MessageCase { "empty_font_name_keeps", Json { { "FONT_NAME", "" } }, true, kUnchanged },
            MessageCase { "font_size_clamped", Json { { "FONT_SIZE", 500 } }, true, [](DisplayState& s) { s.font.effective_size = 300; } },
            MessageCase { "font_size_text_number", Json { { "FONT_SIZE", " 52 " } }, true, [](DisplayState& s) { s.font.effective_size = 52; } },
            MessageCase { "font_size_unreadable", Json { { "FONT_SIZE", "big" } }, false, kUnchanged },
            MessageCase { "font_scale", Json { { "FONT_SCALE", Json::array({ 0.1, 9 }) } }, true,
                [](DisplayState& s) {
                    // 0.1 is raised to the 0.2 floor and 9 lowered to the 5.0 ceiling; a list that
                    // is not two numbers is refused, as the next row shows.
                    s.font.scale_x = 0.2;
                    s.font.scale_y = 5.0;
                } },
            MessageCase { "font_scale_not_two_numbers", Json { { "FONT_SCALE", Json::array({ 1.0 }) } }, false, kUnchanged },
            MessageCase { "frame_rect", Json { { "FRAME_RECT", Json::array({ 0, 0, 5000, 20 }) } }, true,
                [](DisplayState& s) { s.frame = { 0, 0, 1920, 50 }; } },
            MessageCase { "frame_rect_three_numbers", Json { { "FRAME_RECT", Json::array({ 0, 0, 5000 }) } }, false, kUnchanged },
            MessageCase { "frame_rect_text_item", Json { { "FRAME_RECT", Json::array({ 0, "0", 500, 90 }) } }, false, kUnchanged },
            MessageCase { "set_frame", Json { { "type", "set_frame" }, { "rect", Json::array({ 10.7, 20, 300, 80 }) } }, true,
                [](DisplayState& s) { s.frame = { 10, 20, 300, 80 }; } },
            MessageCase { "set_frame_without_rect", Json { { "type", "set_frame" } }, false, kUnchanged },
            MessageCase { "max_lines", Json { { "MAX_LINES", 0 } }, true, [](DisplayState& s) { s.text_layout.max_lines = 1; } },
            MessageCase { "language_gap", Json { { "LANGUAGE_GAP", 999 } }, true, [](DisplayState& s) { s.text_layout.language_gap_px = 240; } },
            MessageCase { "line_spacing", Json { { "LINE_SPACING", 7.9 } }, true, [](DisplayState& s) { s.text_layout.line_spacing_px = 7; } },
            MessageCase { "text_margin", Json { { "TEXT_MARGIN", -4 } }, true, [](DisplayState& s) { s.text_layout.text_margin_px = 0; } },
            MessageCase { "role_stage", Json { { "TEXT_ROLE", "stage" } }, true, [](DisplayState& s) { s.text_role = "stage"; } },
            MessageCase { "role_other", Json { { "TEXT_ROLE", "cue" } }, true, [](DisplayState& s) { s.text_role = "normal"; } },
            MessageCase { "text_fx", Json { { "TEXT_FX", Json { { "fg", "#ff0000" }, { "outline_px", 50 }, { "shadow_color", Json::array({ 1, 2, 3 }) } } } },
                true,
                [](DisplayState& s) {
                    // A colour string of # and six hex digits is read as red, green and blue
                    // bytes, a three-number list is taken as it stands, and outline_px 50 is cut
                    // to 20; a bad colour is only skipped, and the next row is still accepted.
                    s.style.fg = { 255, 0, 0 };
                    s.style.outline_px = 20;
                    s.style.shadow_color = { 1, 2, 3 };
                } },
            MessageCase { "text_fx_bad_colour_keeps", Json { { "TEXT_FX", Json { { "bg", "#12" } } } }, true, kUnchanged },
            MessageCase { "text_fx_not_a_map", Json { { "TEXT_FX", "red" } }, false, kUnchanged },
            MessageCase { "stage_fx", Json { { "STAGE_TEXT_FX", Json { { "fg", "00ff00" }, { "font_scale", 3 }, { "italic", false } } } },
                true,
                [](DisplayState& s) {
                    // The stage colour is read without a leading #, and font_scale 3 is cut to
                    // 1.5; unlike TEXT_FX, one unreadable stage field rejects the whole map, so in
                    // the next row fg stays unchanged too.
                    s.stage.fg = { 0, 255, 0 };
                    s.stage.font_scale = 1.5;
                    s.stage.italic = false;
                } },
            MessageCase { "stage_fx_bad_scale", Json { { "STAGE_TEXT_FX", Json { { "fg", "00ff00" }, { "font_scale", "x" } } } },
                false, kUnchanged },
            MessageCase { "corners", Json { { "FRAME_CORNERS", Json::parse("[[0,0],[10,0],[10,10],[0,10]]") } }, true,
                [](DisplayState& s) { s.frame_corners = FrameCorners { Point { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }; } },
            MessageCase { "corners_three_points", Json { { "FRAME_CORNERS", Json::parse("[[0,0],[10,0],[10,10]]") } }, false, kUnchanged },
            MessageCase { "first_row_wins", Json { { "MAX_LINES", 2 }, { "FONT_SIZE", 60 } }, true, [](DisplayState& s) { s.font.effective_size = 60; } },
            MessageCase { "output_state_paused_stays_lit", Json { { "OUTPUT_STATE", "paused" } }, true, kUnchanged },
            MessageCase { "output_state_blackout_is_dark", Json { { "OUTPUT_STATE", "blackout" } }, true, [](DisplayState& s) {
                    // Blackout darkens the window and clears the text, while paused, in the row
                    // before, leaves it lit and unchanged.
                    s.dark = true;
                    s.text = "";
                } },
            MessageCase { "output_state_panic_black_is_dark", Json { { "OUTPUT_STATE", "panic_black" } }, true, [](DisplayState& s) {
                    // panic_black also sets panic on top of what blackout does.
                    s.dark = true;
                    s.panic = true;
                    s.text = "";
                } },
            MessageCase { "output_state_not_text", Json { { "OUTPUT_STATE", 3 } }, false, kUnchanged },
            MessageCase { "unknown_map", Json { { "HELLO", 1 } }, false, kUnchanged },
            MessageCase { "number", 12, false, kUnchanged },
            MessageCase { "ignored_structured", Json { { "type", "jump" } }, false, kUnchanged },
            MessageCase { "next_is_not_for_the_window", Json { { "type", "next" } }, false, kUnchanged }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(WindowDisplay, QuitComesInEveryShape)
    {
        // Bare, CMD, type and command forms must all end in quit.
        for (const Json& message :
            { Json("QUIT"), Json { { "CMD", "QUIT" } }, Json { { "type", "quit" } }, Json { { "command", "QUIT" } } }) {
            DisplayState state = fresh();
            EXPECT_TRUE(apply_window_json(state, message, kHd).quit) << message.dump();
        }
    }

    TEST(WindowDisplay, LiveLockMessagesAreFlagged)
    {
        DisplayState state = fresh();
        // A LIVE_LOCK map both sets the lock and marks the outcome as a live lock message.
        ipc::MessageOutcome outcome = apply_window_json(state, Json { { "LIVE_LOCK", true } }, kHd);
        EXPECT_TRUE(outcome.live_lock_message);
        EXPECT_TRUE(state.live_lock);
        // The controller may always unlock its own projection.
        outcome = apply_window_json(state, Json { { "type", "set_live_lock" }, { "enabled", false } }, kHd);
        EXPECT_TRUE(outcome.live_lock_message);
        EXPECT_FALSE(state.live_lock);
    }

    TEST(WindowDisplay, PacketsTakeTextFontLayoutAndStyle)
    {
        DisplayState state = fresh();
        // Out-of-range packet values are clamped rather than refused: effective_size 2 rises to 8,
        // scale_x 9 falls to 5, max_lines 20 falls to 12, language_gap_px -1 rises to 0 and
        // outline_px 25 falls to 20; an unreadable outline_color gives kBlack while every readable
        // field still applies.
        const Json packet = Json::parse(R"({"composed_text":"Bonjour\n\nHello","text_role":"stage",
            "font":{"family":"DejaVu Serif","effective_size":2,"scale_x":9,"scale_y":0.5},
            "layout":{"max_lines":20,"language_gap_px":-1,"line_spacing_px":"x","text_margin_px":30,"frame_rect":[0,0,10,10]},
            "style":{"fg":"#112233","bg":[1,2,3],"outline_px":25,"outline_color":"bad","shadow_px":2,"shadow_color":"#445566"},
            "live_lock":true})");
        EXPECT_TRUE(
            apply_window_json(state, Json { { "type", "projection_state" }, { "packet", packet } }, kHd).accepted);
        EXPECT_EQ(state.text, "Bonjour\n\nHello");
        EXPECT_EQ(state.text_role, "stage");
        EXPECT_EQ(state.font.family, "DejaVu Serif");
        EXPECT_EQ(state.font.effective_size, 8);
        EXPECT_EQ(state.font.scale_x, 5.0);
        EXPECT_EQ(state.font.scale_y, 0.5);
        EXPECT_EQ(state.text_layout.max_lines, 12);
        EXPECT_EQ(state.text_layout.language_gap_px, 0);
        EXPECT_EQ(state.text_layout.line_spacing_px, 0);
        EXPECT_EQ(state.text_layout.text_margin_px, 30);
        EXPECT_EQ(state.style.fg, (Rgb { 0x11, 0x22, 0x33 }));
        EXPECT_EQ(state.style.bg, (Rgb { 1, 2, 3 }));
        EXPECT_EQ(state.style.outline_px, 20);
        EXPECT_EQ(state.style.outline_color, kBlack);
        EXPECT_EQ(state.style.shadow_px, 2);
        EXPECT_EQ(state.style.shadow_color, (Rgb { 0x44, 0x55, 0x66 }));
        // The frame and live lock come from their own messages only.
        EXPECT_EQ(state.frame, fresh().frame);
        EXPECT_FALSE(state.live_lock);
    }

    TEST(WindowDisplay, DarknessFollowsTheOutputStateMessagesAndThePackets)
    {
        struct Step {
            Json message;
            bool dark;
        };
        // Builds a projection_state message whose packet carries text and, when flag is given,
        // that flag set to true.
        const auto packet = [](const char* flag) {
            Json body { { "composed_text", "Bonjour" } };
            if (flag != nullptr)
                body[flag] = true;
            return Json { { "type", "projection_state" }, { "packet", body } };
        };
        // Each step is applied to the same state in turn: blackout and panic_black darken and
        // normal and paused light the window again, whether they come as OUTPUT_STATE or as packet
        // flags, and a packet with no flag also ends darkness.
        const std::vector<Step> steps { { Json { { "OUTPUT_STATE", "blackout" } }, true },
            { Json { { "OUTPUT_STATE", "normal" } }, false }, { packet("panic_black"), true },
            { Json { { "OUTPUT_STATE", "paused" } }, false }, { packet("blackout"), true }, { packet(nullptr), false },
            { Json { { "OUTPUT_STATE", "panic_black" } }, true }, { packet("paused"), false } };
        DisplayState state = fresh();
        for (const auto& step : steps) {
            apply_window_json(state, step.message, kHd);
            EXPECT_EQ(state.dark, step.dark) << step.message.dump();
        }
    }

    TEST(WindowDisplay, APacketThatIsNotAMapChangesNothing)
    {
        DisplayState state = fresh();
        state.text = "kept";
        // A packet that is not a map is refused as a whole, leaving the text as it was.
        EXPECT_FALSE(
            apply_window_json(state, Json { { "type", "projection_state" }, { "packet", "text" } }, kHd).accepted);
        EXPECT_EQ(state.text, "kept");
    }

    TEST(WindowDisplay, InvalidRectanglesAreLogged)
    {
        testing::LogCapture logs;
        DisplayState state = fresh();
        // A FRAME_RECT that is not a list is dropped with a log line.
        apply_window_json(state, Json { { "FRAME_RECT", "wide" } }, kHd);
        EXPECT_TRUE(logs.contains("Invalid frame rectangle dropped"));
    }

    TEST(FitWarning, FitsIsExactlyTheTwoEntryMap)
    {
        // A default report, with nothing hidden and no overflow, gives just visible and message.
        EXPECT_EQ(to_json(fit_warning(layout::TextLayoutReport {})).dump(), R"({"visible":false,"message":""})");
        layout::TextLayoutReport report;
        report.hidden_line_count = 2;
        report.vertical_overflow = true;
        report.text_height = 300;
        report.available_height = 176;
        report.max_line_width = 900;
        report.available_width = 1680;
        // Once something is hidden or overflows, the map also carries the counts and sizes in a
        // fixed key order, and the message joins the hidden line count with the vertical overflow;
        // horizontal_overflow stays false because it was not set.
        EXPECT_EQ(to_json(fit_warning(report)).dump(),
            R"({"visible":true,"message":"2 wrapped line(s) hidden; text taller than projection frame","hidden_lines":2,"vertical_overflow":true,"horizontal_overflow":false,"text_height":300,"available_height":176,"max_line_width":900,"available_width":1680})");
    }

} // namespace
} // namespace vormelle::ipc
