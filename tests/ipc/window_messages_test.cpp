// The message set of the projection pipe: each message's JSON form, read back to the same message; what the readers
// refuse; and which readers take the older message generation.
#include "ipc/window_messages.h"

#include "core/projection/display_state.h"
#include "ipc/older_messages.h"
#include "ipc/window_display.h"
#include "output/backend_script.h"
#include "output/output_backend.h"
#include "output/projection_packet.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vormelle::ipc {
namespace {

    using Json = nlohmann::ordered_json;

    // One row of the table: a label printed when a check fails, the message, and the exact text
    // its writer must produce. The text is compared with dump() character for character, so key
    // order and spacing are part of each form. ordered_json keeps keys in insertion order.
    struct WindowCase {
        const char* name;
        WindowMessage message;
        const char* json;
    };

    // Every field is set away from zero. The expected text writes scale_y 2.0 with its ".0", so
    // the row also checks that a whole-valued double stays a float in the JSON.
    ProjectionFont serif_font()
    {
        ProjectionFont font;
        font.family = "DejaVu Serif";
        font.effective_size = 72;
        font.scale_x = 0.5;
        font.scale_y = 2.0;
        return font;
    }

    // Only fg, outline_px and shadow_color are set. The expected text of the "text_style" row
    // therefore also fixes the values a fresh record gives the rest: bg and outline_color [0,0,0]
    // and shadow_px 3.
    ProjectionTextStyle green_style()
    {
        ProjectionTextStyle style;
        style.fg = { 0, 255, 0 };
        style.outline_px = 7;
        style.shadow_color = { 1, 2, 3 };
        return style;
    }

    // One row per message kind, and one per value where a kind carries an enum or flag. The
    // round-trip test uses these rows, and so does the check that no window message reads as a
    // control message.
    std::vector<WindowCase> window_cases()
    {
        // FrameOutline writes no body: true and false become two type names, show_frame and
        // hide_frame. An empty SetFrameCorners writes "corners":null rather than leaving the key
        // out.
        return {
            { "slide", ShowSlide { std::make_shared<const Json>(Json { { "composed_text", "Bonjour" } }) },
                R"({"type":"projection_state","packet":{"composed_text":"Bonjour"}})" },
            { "paused", SetOutputState { WindowOutput::paused }, R"({"type":"output_state","state":"paused"})" },
            { "normal", SetOutputState { WindowOutput::normal }, R"({"type":"output_state","state":"normal"})" },
            { "blackout", SetOutputState { WindowOutput::blackout }, R"({"type":"output_state","state":"blackout"})" },
            { "panic_black", SetOutputState { WindowOutput::panic_black },
                R"({"type":"output_state","state":"panic_black"})" },
            { "font", SetFont { serif_font() },
                R"({"type":"font","font":{"family":"DejaVu Serif","effective_size":72,"scale_x":0.5,"scale_y":2.0}})" },
            { "layout", SetLayout { ProjectionLayout { 2, 30, 4, 12 } },
                R"({"type":"layout","layout":{"max_lines":2,"language_gap_px":30,"line_spacing_px":4,"text_margin_px":12}})" },
            { "text_style", SetTextStyle { green_style() },
                R"({"type":"text_style","style":{"fg":[0,255,0],"bg":[0,0,0],"outline_px":7,"outline_color":[0,0,0],"shadow_px":3,"shadow_color":[1,2,3]}})" },
            { "stage_style", SetStageStyle { ProjectionStageStyle { { 9, 8, 7 }, { 1, 1, 1 }, 0.5, false } },
                R"({"type":"stage_style","style":{"fg":[9,8,7],"bg":[1,1,1],"font_scale":0.5,"italic":false}})" },
            { "show_frame", FrameOutline { true }, R"({"type":"show_frame"})" },
            { "hide_frame", FrameOutline { false }, R"({"type":"hide_frame"})" },
            { "set_frame", SetFrame { FrameRect { 10, 20, 300, 80 } },
                R"({"type":"set_frame","rect":[10,20,300,80]})" },
            { "corners",
                SetFrameCorners {
                    std::array<std::array<int, 2>, 4> { { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } } } },
                R"({"type":"frame_corners","corners":[[0,0],[10,0],[10,10],[0,10]]})" },
            { "no_corners", SetFrameCorners {}, R"({"type":"frame_corners","corners":null})" },
            { "lock", SetLiveLock { true }, R"({"type":"set_live_lock","enabled":true})" },
            { "unlock", SetLiveLock { false }, R"({"type":"set_live_lock","enabled":false})" },
            { "text", SetText { "Ah !", "stage" }, R"({"type":"text","text":"Ah !","role":"stage"})" },
            { "quit", Quit {}, R"({"type":"quit"})" },
        };
    }

    TEST(WindowMessages, EachHasItsJsonFormAndReadsBackAsItself)
    {
        for (const auto& [name, message, json] : window_cases()) {
            // The written value must dump to exactly the expected text before it is read back.
            const Json written = to_json(message);
            EXPECT_EQ(written.dump(), json) << name;
            // The reader gets a value parsed from the dumped text, not the written value itself.
            // So it sees only what the text carries, for example 72 as an integer and 0.5 as a
            // float.
            const auto read = read_window_message(Json::parse(written.dump()));
            // ASSERT ends the test at the first unreadable case, because the dereference below
            // would otherwise touch an empty optional.
            ASSERT_TRUE(read.has_value()) << name;
            EXPECT_TRUE(*read == message) << name;
        }
    }

    // The other direction of the pipe. Keys without data are bare strings, and messages with data
    // are objects with one upper-case key.
    TEST(ControlMessages, EachHasItsJsonFormAndReadsBackAsItself)
    {
        // Its text height of 300 against 176 available marks a vertical overflow. The expected
        // text shows the split: a default, invisible warning writes only visible and message,
        // while this visible one writes every counter, the unset ones as false or 0.
        FitWarning hidden;
        hidden.visible = true;
        hidden.message = "1 wrapped line(s) hidden";
        hidden.hidden_lines = 1;
        hidden.vertical_overflow = true;
        hidden.text_height = 300;
        hidden.available_height = 176;
        const std::vector<std::pair<ControlMessage, std::string>> cases {
            { NextSlide {}, R"("NEXT_SLIDE")" },
            { PreviousSlide {}, R"("PREV_SLIDE")" },
            { PanicBlackKey {}, R"("PANIC_BLACK")" },
            { FrameMoved { FrameRect { 40, 50, 600, 200 } }, R"({"PROJECTION_FRAME_RECT":[40,50,600,200]})" },
            { FitWarning {}, R"({"PROJECTION_WARNING":{"visible":false,"message":""}})" },
            { hidden,
                R"({"PROJECTION_WARNING":{"visible":true,"message":"1 wrapped line(s) hidden","hidden_lines":1,"vertical_overflow":true,"horizontal_overflow":false,"text_height":300,"available_height":176,"max_line_width":0,"available_width":0}})" },
            { WindowQuit {}, R"({"CMD":"QUIT"})" },
        };
        // The reader parses the literal expected text, not what to_json wrote, so a writer fault
        // cannot hide a reader fault.
        for (const auto& [message, json] : cases) {
            EXPECT_EQ(to_json(message).dump(), json);
            const auto read = read_control_message(Json::parse(json));
            ASSERT_TRUE(read.has_value()) << json;
            EXPECT_TRUE(*read == message) << json;
        }
    }

    // The font's numbers are clamped, not refused. effective_size 1000 reads as 300 and scale_x 9
    // reads as 5.0, so those are the upper ends of the ranges.
    TEST(WindowMessages, NumbersAreKeptInTheLooksRangesAndUnreadableOnesDropTheMessage)
    {
        const auto font
            = read_window_message(Json::parse(R"({"type":"font","font":{"effective_size":1000,"scale_x":9}})"));
        ASSERT_TRUE(font.has_value());
        // std::get throws if the body holds another alternative, which fails the test.
        const auto& read = std::get<SetFont>(font->body).font;
        EXPECT_EQ(read.effective_size, 300);
        EXPECT_EQ(read.scale_x, 5.0);
        EXPECT_EQ(read.family, ProjectionFont {}.family) << "a missing entry keeps the record's default";
        // Each line has a known type but a field of the wrong JSON type or shape, a required field
        // missing, an unknown enum name, or a type that is unknown or not a string. Each must give
        // no message at all, never a partly filled one.
        for (const char* unreadable : {
                 R"({"type":"font","font":{"effective_size":"big"}})",
                 R"({"type":"layout","layout":{"max_lines":[1]}})",
                 R"({"type":"text_style","style":"red"})",
                 R"({"type":"stage_style","style":{"font_scale":"x"}})",
                 R"({"type":"set_frame","rect":[1,2,3]})",
                 R"({"type":"frame_corners","corners":[[0,0]]})",
                 R"({"type":"output_state","state":"dim"})",
                 R"({"type":"set_live_lock"})",
                 R"({"type":"projection_state"})",
                 R"({"type":"text","text":3})",
                 R"({"type":"jump"})",
                 R"({"type":7})",
             })
            EXPECT_FALSE(read_window_message(Json::parse(unreadable)).has_value()) << unreadable;
    }

    // The console's own forms and the older generation are different values: nothing the older generation writes
    // reads as a window message, and no window message reads as a message to the console.
    TEST(WindowMessages, TheOlderGenerationIsNotAWindowMessage)
    {
        // These are the older forms: bare strings, single-key upper-case objects, and a lower-case
        // "command" object.
        for (const char* older : { R"("Bonjour")", R"("")", R"("QUIT")", R"("SHOW_FRAME")", R"({"CMD":"QUIT"})",
                 R"({"FONT_SIZE":52})", R"({"TEXT_ROLE":"stage"})", R"({"OUTPUT_STATE":"paused"})",
                 R"({"LIVE_LOCK":true})", R"({"FRAME_RECT":[0,0,500,90]})", R"({"command":"quit"})" })
            EXPECT_FALSE(read_window_message(Json::parse(older)).has_value()) << older;
        // Every window message, as its writer emits it, is offered to the console's reader.
        for (const auto& window_case : window_cases())
            EXPECT_FALSE(read_control_message(to_json(window_case.message)).has_value()) << window_case.name;
        // Unknown strings, unknown keys, an unknown CMD value, a bare number, and known keys
        // carrying the wrong payload type.
        for (const char* other : { R"("SOMETHING_ELSE")", R"({"UNKNOWN":1})", R"({"CMD":"STOP"})", "12",
                 R"({"PROJECTION_FRAME_RECT":"wide"})", R"({"PROJECTION_WARNING":true})" })
            EXPECT_FALSE(read_control_message(Json::parse(other)).has_value()) << other;
    }

    // Logs the name of every call that could change output. start and stop do nothing, and it
    // always reports running, so any call caused by a script line would show up in calls.
    class RecordingBackend final : public OutputBackend {
    public:
        std::string name() const override { return "recording"; }
        void start() override { }
        void stop() override { }
        bool is_running() const override { return true; }
        void send_state(const ProjectionPacket&) override { calls.push_back("send_state"); }
        void pause() override { calls.push_back("pause"); }
        void resume() override { calls.push_back("resume"); }
        void blackout() override { calls.push_back("blackout"); }
        void panic_black() override { calls.push_back("panic_black"); }
        void set_live_lock(bool) override { calls.push_back("live_lock"); }
        OutputBackendStatus get_status() const override { return {}; }
        std::vector<std::string> calls;
    };

    // Where the older message generation is still read, and why: only by the projection window, because the
    // console's supervisor restarts a window that ended from the program file on disk, which a package upgrade may
    // have replaced while a console of an earlier release runs, and that console writes the older generation. No
    // stored file holds pipe messages: backend scripts (vormelle-tool serve-web) are packets and
    // {"command": ...} lines of their own, and "vormelle-tool run" reads words; both refuse the older forms. The
    // console's listener reads the window's forms, which never changed.
    TEST(OlderGeneration, IsReadByTheWindowAloneAndNowhereElse)
    {
        // Each line is a form of the older generation that the window still accepts.
        const std::vector<std::string> older { R"("Bonjour")", R"({"FONT_SIZE":52})", R"({"TEXT_ROLE":"stage"})",
            R"({"OUTPUT_STATE":"paused"})", R"({"LIVE_LOCK":true})", R"("SHOW_FRAME")",
            R"({"TEXT_FX":{"fg":"#ff0000"}})" };
        for (const auto& line : older) {
            // A fresh state for each line, so one line's change cannot decide whether the next is
            // accepted.
            projection::DisplayState state = projection::initial_display_state({ 1920, 1080 }, "Arial", 40);
            EXPECT_TRUE(older_window_message(Json::parse(line), state).has_value()) << line;
            EXPECT_TRUE(apply_window_json(state, Json::parse(line), { 1920, 1080 }).accepted) << line;

            RecordingBackend backend;
            // A non-empty return from the script reader is what the test reads as the line being
            // refused. The next check confirms that nothing reached the backend.
            EXPECT_FALSE(apply_backend_script_line(backend, line).empty()) << line;
            EXPECT_TRUE(backend.calls.empty()) << line;
            EXPECT_FALSE(read_control_message(Json::parse(line)).has_value()) << line;
        }
    }

} // namespace
} // namespace vormelle::ipc
