/*
 * Tests what the projection output sends. LiveShowFixture starts a show on a real pipe: startup
 * holds the first messages, sent() drains and returns the messages since the last call,
 * message_keys reduces each one to its type, and pipes.silent() checks that nothing was sent.
 * Other tests build a bare ShowController and check setter ranges, frame rect parsing, slide
 * content per mode, and the fields and order of the projection packet. kStyleBurst is the order of
 * the style messages that start, and any full restyle, sends before the slide.
 */
#include "live_show_fixture.h"

#include "core/app/logging.h"
#include "core/app/settings.h"
#include "output/web_backend.h"
#include "show_fixture.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace vormelle::testing {
namespace {

    using ::testing::ElementsAre;

    const std::vector<std::string> kStyleBurst { "type:font", "type:layout", "type:text_style", "type:stage_style",
        "type:show_frame" };

    using LiveOutput = LiveShowFixture;

    TEST_F(LiveOutput, StartSendsTheStyleThenTheCurrentSlide)
    {
        start({ "Bonjour", "Salut" });
        // Start sends the five style messages and then one projection_state, so startup[5] is the
        // slide packet, and its slide_number counts from 1.
        std::vector<std::string> expected = kStyleBurst;
        expected.push_back("type:projection_state");
        EXPECT_EQ(message_keys(startup), expected);
        EXPECT_EQ(startup[5]["packet"]["slide_number"], 1);
        EXPECT_EQ(projected_text_in(startup), "Bonjour");
        EXPECT_EQ(show.output_manager().selected_backend(), "window");
        EXPECT_TRUE(show.get_output_backend_status()["ready"]);
        EXPECT_TRUE(show.listener_running());
    }

    TEST_F(LiveOutput, NavigationSendsOneWholeBurstPerSlide)
    {
        start({ "Un", "Deux", "Trois" });
        // Each move sends one projection_state and no style messages. The last packet is for slide
        // 3, with font size 40 and the normal role.
        show.next_subtitle();
        show.goto_last();
        const auto messages = sent();
        EXPECT_THAT(message_keys(messages), ElementsAre("type:projection_state", "type:projection_state"));
        EXPECT_EQ(messages[1]["packet"]["slide_number"], 3);
        EXPECT_EQ(messages[1]["packet"]["font"]["effective_size"], 40);
        EXPECT_EQ(messages[1]["packet"]["text_role"], "normal");
        EXPECT_EQ(projected_text_in(messages), "Trois");
    }

    TEST_F(LiveOutput, PauseHoldsTheSlideAndResumeSendsTheOneCurrentThen)
    {
        start({ "Un", "Deux", "Trois" });
        // The second pause sends nothing. While paused, the two nexts move the index but stay
        // silent, and the projected text stays "Un". Resume then sends the output state and only
        // the slide current at that moment, "Trois".
        show.pause_output();
        show.pause_output();
        EXPECT_THAT(message_keys(sent()), ElementsAre("type:output_state")) << "once, by the window backend";
        show.next_subtitle();
        show.next_subtitle();
        EXPECT_TRUE(pipes.silent());
        EXPECT_EQ(show.projected_text(), "Un");
        show.resume_output();
        const auto messages = sent();
        EXPECT_THAT(message_keys(messages), ElementsAre("type:output_state", "type:projection_state"));
        EXPECT_EQ(messages[0]["state"], "normal");
        EXPECT_EQ(projected_text_in(messages), "Trois");
        EXPECT_EQ(show.get_output_state(), "normal");
    }

    TEST_F(LiveOutput, BlackoutAndPanicEmptyTheTextAndKeepWorkingUnderLiveLock)
    {
        start({ "Un", "Deux" });
        // Locking sends its own set_live_lock message. Blackout sends an empty text, and the move
        // to index 1 during blackout stays silent. After panic, resume shows "Deux", the slide
        // reached while dark, and no lock message is set.
        show.set_live_lock(true);
        EXPECT_THAT(message_keys(sent()), ElementsAre("type:set_live_lock"));
        show.blackout_output();
        EXPECT_TRUE(show.is_blackout_active());
        auto messages = sent();
        EXPECT_THAT(message_keys(messages), ElementsAre("type:output_state"));
        EXPECT_EQ(messages[0]["state"], "blackout");
        EXPECT_EQ(projected_text_in(messages), "");
        EXPECT_EQ(show.projected_text(), "");
        show.next_subtitle();
        EXPECT_TRUE(pipes.silent());
        EXPECT_EQ(show.current_index(), 1U);
        show.panic_black();
        EXPECT_EQ(show.get_output_state(), "panic_black");
        messages = sent();
        EXPECT_EQ(messages[0]["state"], "panic_black");
        EXPECT_EQ(projected_text_in(messages), "");
        show.resume_output();
        EXPECT_EQ(projected_text_in(sent()), "Deux");
        EXPECT_EQ(show.get_live_lock_message(), "");
    }

    TEST_F(LiveOutput, LockingTwiceSendsOneMessageAndUnlockingASecond)
    {
        // The second lock changes nothing and sends nothing, so only two messages arrive: enabled
        // true, then false.
        start({ "Un" });
        show.set_live_lock(true);
        show.set_live_lock(true);
        show.set_live_lock(false);
        const auto messages = sent();
        ASSERT_THAT(message_keys(messages), ElementsAre("type:set_live_lock", "type:set_live_lock"));
        EXPECT_EQ(messages[0]["enabled"], true);
        EXPECT_EQ(messages[1]["enabled"], false);
    }

    TEST_F(LiveOutput, WithWebSelectedTheWindowStillGetsTheSlideOnce)
    {
        // Choosing a backend marks the project unsaved. The bare sent() drains what the switch
        // itself sent, so only the slide change is counted. The window still gets exactly one
        // projection_state, and the web backend's snapshot follows it to slide 2.
        start({ "Un", "Deux" });
        show.output_manager().register_backend(std::make_shared<WebProjectionBackend>());
        ASSERT_TRUE(show.select_output_backend("web"));
        EXPECT_TRUE(show.is_unsaved());
        sent();
        show.next_subtitle();
        const auto messages = sent();
        EXPECT_THAT(message_keys(messages), ElementsAre("type:projection_state"));
        EXPECT_EQ(projected_text_in(messages), "Deux");
        EXPECT_EQ(show.output_manager().web_backend()->snapshot()["slide_number"], 2);
    }

    // Counted on the real pipe: a slide change reaches the window as one frame (its packet, through the window
    // backend) and a pause as one frame (the output state), whichever backend is selected.
    TEST_F(LiveOutput, EachSlideChangeAndEachPauseIsOneFrameOnThePipe)
    {
        // The sent() calls with no check drain the resume and the backend switch, so each later
        // check sees only one operation.
        start({ "Un", "Deux", "Trois", "Quatre" });
        show.next_subtitle();
        EXPECT_THAT(message_keys(sent()), ElementsAre("type:projection_state"));
        show.pause_output();
        EXPECT_THAT(message_keys(sent()), ElementsAre("type:output_state"));
        show.resume_output();
        sent();
        show.output_manager().register_backend(std::make_shared<WebProjectionBackend>());
        ASSERT_TRUE(show.select_output_backend("web"));
        sent();
        show.next_subtitle();
        EXPECT_THAT(message_keys(sent()), ElementsAre("type:projection_state"));
        show.pause_output();
        EXPECT_THAT(message_keys(sent()), ElementsAre("type:output_state"));
    }

    TEST_F(LiveOutput, AnEmptyShowSendsAnEmptyText)
    {
        // An empty show reports slide 0 of 0 and an empty text, and moving or jumping past its end
        // sends nothing.
        start({});
        const nlohmann::ordered_json packet = show.projection_packet_for_index();
        EXPECT_EQ(packet["slide_number"], 0);
        EXPECT_EQ(packet["slide_count"], 0);
        EXPECT_EQ(packet["composed_text"], "");
        EXPECT_EQ(projected_text_in(startup), "");
        show.next_subtitle();
        show.goto_index(4);
        EXPECT_TRUE(pipes.silent());
    }

    TEST_F(LiveOutput, StyleSettersSendTheirMessagesAndResendTheSlide)
    {
        start({ "Un" });
        // max_lines is clamped from 20 to 12. A layout setter sends its own message and then
        // resends the slide.
        show.set_max_lines(20);
        EXPECT_EQ(show.settings().look.layout.max_lines, 12);
        auto messages = sent();
        EXPECT_THAT(message_keys(messages), ElementsAre("type:layout", "type:projection_state"));
        EXPECT_EQ(messages[0]["layout"]["max_lines"], 12);
        // Turning the frame off sends only hide_frame and does not resend the slide.
        show.toggle_projection_frame(false);
        EXPECT_THAT(message_keys(sent()), ElementsAre("type:hide_frame"));
        // An empty family falls back to Arial, size 500 is capped at 300, and the bad background
        // colour becomes black. A full restyle sends the whole burst, with hide_frame in place of
        // show_frame because the frame is off, and then the slide; messages[2] is text_style.
        show.set_prompter_style("", 500, "#00ff00", "nonsense");
        EXPECT_EQ(show.settings().look.font.family, "Arial");
        EXPECT_EQ(show.settings().look.font.effective_size, 300);
        EXPECT_EQ(show.settings().look.style.fg, (Rgb { 0, 255, 0 }));
        EXPECT_EQ(show.settings().look.style.bg, (Rgb { 0, 0, 0 }));
        messages = sent();
        std::vector<std::string> expected = kStyleBurst;
        expected.back() = "type:hide_frame";
        expected.push_back("type:projection_state");
        EXPECT_EQ(message_keys(messages), expected);
        EXPECT_EQ(messages[2]["style"]["fg"], nlohmann::ordered_json::array({ 0, 255, 0 }));
        EXPECT_TRUE(show.is_unsaved());
    }

    // One clamp check: a label, the setter call, a reader that picks the affected fields, and the
    // JSON value they must equal.
    struct ClampCase {
        std::string name;
        std::function<void(ShowController&)> run;
        std::function<nlohmann::json(const ShowSettings&)> read;
        nlohmann::json expected;
    };

    TEST(StyleClamps, EverySetterKeepsItsRange)
    {
        const std::vector<ClampCase> cases {
            { "max lines 20", [](ShowController& s) { s.set_max_lines(20); },
                [](const ShowSettings& s) { return nlohmann::json(s.look.layout.max_lines); }, 12 },
            { "max lines 0", [](ShowController& s) { s.set_max_lines(0); },
                [](const ShowSettings& s) { return nlohmann::json(s.look.layout.max_lines); }, 1 },
            { "font scale", [](ShowController& s) { s.set_font_scale(0.1, 9); },
                [](const ShowSettings& s) {
                    return nlohmann::json { s.look.font.scale_x, s.look.font.scale_y };
                },
                nlohmann::json { 0.2, 5.0 } },
            { "font -100", [](ShowController& s) { s.adjust_font(-100); },
                [](const ShowSettings& s) { return nlohmann::json(s.look.font.effective_size); }, 8 },
            { "language gap", [](ShowController& s) { s.adjust_language_gap(1000); },
                [](const ShowSettings& s) { return nlohmann::json(s.look.layout.language_gap_px); }, 240 },
            { "line spacing", [](ShowController& s) { s.set_line_spacing(-4); },
                [](const ShowSettings& s) { return nlohmann::json(s.look.layout.line_spacing_px); }, 0 },
            { "text fx", [](ShowController& s) { s.set_text_fx(50, -1, 999); },
                [](const ShowSettings& s) {
                    return nlohmann::json { s.look.style.outline_px, s.look.style.shadow_px,
                        s.look.layout.text_margin_px };
                },
                nlohmann::json { 20, 0, 240 } },
            { "text fx without margin", [](ShowController& s) { s.set_text_fx(1, 2); },
                [](const ShowSettings& s) {
                    return nlohmann::json { s.look.style.outline_px, s.look.style.shadow_px,
                        s.look.layout.text_margin_px };
                },
                nlohmann::json { 1, 2, 20 } },
            { "stage style", [](ShowController& s) { s.set_stage_text_style("BED2DC", "#zzzzzz", 9, false); },
                [](const ShowSettings& s) {
                    return nlohmann::json { colour_list(s.look.stage.fg), colour_list(s.look.stage.bg),
                        s.look.stage.font_scale, s.look.stage.italic };
                },
                nlohmann::json { { 190, 210, 220 }, { 0, 0, 0 }, 1.5, false } },
            { "upcoming options", [](ShowController& s) { s.set_upcoming_options(0, false); },
                [](const ShowSettings& s) {
                    return nlohmann::json { s.upcoming_count, s.upcoming_show_stage_directions };
                },
                nlohmann::json { 1, false } },
            { "upcoming style", [](ShowController& s) { s.set_upcoming_style(2, 99, 50, "#010203"); },
                [](const ShowSettings& s) {
                    return nlohmann::json { s.upcoming_font_size, s.upcoming_stage_font_size,
                        s.upcoming_line_spacing_px, s.upcoming_text_fg };
                },
                nlohmann::json { 8, 28, 40, { 1, 2, 3 } } },
            { "projection mode", [](ShowController& s) { s.set_projection_mode("original_translation"); },
                [](const ShowSettings& s) {
                    return nlohmann::json { s.projection_mode, s.show_translation };
                },
                nlohmann::json { "original_translation", true } },
            { "unknown mode", [](ShowController& s) { s.set_projection_mode("karaoke"); },
                [](const ShowSettings& s) {
                    return nlohmann::json { s.projection_mode, s.show_translation };
                },
                nlohmann::json { "original", false } },
            { "components", [](ShowController& s) { s.set_projection_components(false, true, true); },
                [](const ShowSettings& s) { return nlohmann::json(s.projection_mode); }, "translation_secondary" },
            { "ui colours", [](ShowController& s) { s.set_ui_text_colors("#FFFFFF", "bad"); },
                [](const ShowSettings& s) {
                    return nlohmann::json { s.ui_current_fg, s.ui_original_bg };
                },
                nlohmann::json { { 255, 255, 255 }, { 15, 20, 24 } } },
        };
        for (const ClampCase& test : cases) {
            // A new controller for each case, so no earlier clamp changes the starting value of a
            // later one.
            ShowController show;
            test.run(show);
            EXPECT_EQ(test.read(show.settings()), test.expected) << test.name;
        }
    }

    TEST(FrameRect, AcceptsFourNumbersAndRaisesTheSize)
    {
        // Only an array of exactly four numbers or numeric strings is accepted; anything else, a
        // bool, or a word gives nullopt. Values are cut toward zero (-5.9 becomes -5, "300.7"
        // becomes 300). Small sizes are raised, so 50×10 becomes 100×50, and 1e300 saturates at
        // INT32_MAX.
        const std::vector<std::pair<nlohmann::json, std::optional<FrameRect>>> cases {
            { { 10, 20, 50, 10 }, FrameRect { 10, 20, 100, 50 } },
            { { -5.9, "7", "300.7", 80 }, FrameRect { -5, 7, 300, 80 } },
            { { 1, 2, 3 }, std::nullopt },
            { { 1, 2, 3, 4, 5 }, std::nullopt },
            { { 1, 2, "wide", 4 }, std::nullopt },
            { { 1, 2, true, 4 }, std::nullopt },
            { { 1, 2, 1e300, 4 }, FrameRect { 1, 2, INT32_MAX, 50 } },
            { "10,20,30,40", std::nullopt },
            { nullptr, std::nullopt },
        };
        for (const auto& [input, expected] : cases)
            EXPECT_EQ(ShowController::frame_rect_from_json(input), expected) << input.dump();
    }

    TEST_F(LiveOutput, FrameRectIsSentPersistedOrMarkedAsAsked)
    {
        start({ "Un" });
        // The default options only send the rect: the sent rect has its size raised to 100×50, and
        // the project stays saved.
        show.set_projection_frame_rect({ 10, 20, 50, 10 });
        auto messages = sent();
        ASSERT_THAT(message_keys(messages), ElementsAre("type:set_frame"));
        EXPECT_EQ(messages[0]["rect"], nlohmann::ordered_json::array({ 10, 20, 100, 50 }));
        EXPECT_FALSE(show.is_unsaved());
        // Persisting writes the rect to the settings file without sending it and without marking
        // the project.
        show.set_projection_frame_rect({ 1, 2, 300, 400 }, { .send = false, .persist = true, .mark_project = false });
        EXPECT_TRUE(pipes.silent());
        EXPECT_EQ(load_settings()["projection_frame_rect"], nlohmann::ordered_json::array({ 1, 2, 300, 400 }));
        EXPECT_FALSE(show.is_unsaved());
        // A three-number rect is rejected as a whole, so mark_project has no effect. The next call
        // with a valid rect does mark the project.
        show.set_projection_frame_rect({ 1, 2, 3 }, { .send = true, .persist = false, .mark_project = true });
        EXPECT_FALSE(show.is_unsaved());
        show.set_projection_frame_rect({ 5, 6, 300, 400 }, { .send = false, .persist = false, .mark_project = true });
        EXPECT_TRUE(show.is_unsaved());

        show.clear_unsaved();
        show.set_live_lock(true);
        sent();
        LogCapture logs;
        // Under Live Lock, an update that would persist is refused with a warning, and the rect
        // stays as {5, 6, 300, 400}.
        show.set_projection_frame_rect({ 9, 9, 900, 900 }, { .send = false, .persist = true, .mark_project = false });
        EXPECT_EQ(show.get_projection_frame_rect(), (FrameRect { 5, 6, 300, 400 }));
        EXPECT_TRUE(logs.contains("WARNING show_control: Projection frame update ignored while Live Lock is enabled"));
        // Only sending (the console placing the saved frame at start) is not a change of anything kept.
        show.set_projection_frame_rect({ 9, 9, 900, 900 });
        EXPECT_EQ(show.get_projection_frame_rect(), (FrameRect { 9, 9, 900, 900 }));
    }

    TEST_F(LiveOutput, AClosedPipeNeverRaisesOutOfAnOperation)
    {
        start({ "Un", "Deux" });
        // Resetting the peer closes the pipe. Every operation must still return normally, three
        // times over.
        pipes.peer.reset();
        // The lost pipe is logged at debug level, below what the shared capture keeps: a sink of its own.
        auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096);
        // The sink is added and the levels lowered before the loop, then restored afterwards, so
        // the capture kept by the other tests is not left at debug level.
        add_log_sink(sink);
        sink->set_level(spdlog::level::debug);
        module_logger("show_control")->set_level(spdlog::level::debug);
        for (int round = 0; round < 3; ++round) {
            EXPECT_NO_THROW(show.next_subtitle());
            EXPECT_NO_THROW(show.previous_subtitle());
            EXPECT_NO_THROW(show.pause_output());
            EXPECT_NO_THROW(show.resume_output());
            EXPECT_NO_THROW(show.blackout_output());
            EXPECT_NO_THROW(show.panic_black());
            EXPECT_NO_THROW(show.set_max_lines(3));
            EXPECT_NO_THROW(show.resume_output());
            show.output_manager().active_backend();
            pipes.control->flush(std::chrono::milliseconds(50));
        }
        module_logger("show_control")->set_level(spdlog::level::info);
        remove_log_sink(sink);
        const auto lines = sink->last_formatted();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("DEBUG show_control: Projection pipe is not available; payload ignored")
                != std::string::npos;
        }));
        // The listener is polled for up to 100 × 10 ms = 1 s to stop after the pipe is lost, and
        // the backend must then report that it is not ready.
        for (int wait = 0; wait < 100 && show.listener_running(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(show.listener_running());
        EXPECT_FALSE(show.get_output_backend_status()["ready"]);
    }

} // namespace
} // namespace vormelle::testing

namespace vormelle::testing {
namespace {

    // One slide under one switch and mode setting: the expected composed text, the text role, and
    // whether any line block in the packet is visible.
    struct ContentCase {
        std::string slide;
        bool show_stage;
        bool show_sound;
        std::string mode;
        std::string text;
        std::string role;
        bool blocks_visible;
    };

    TEST(SlideContent, BlackAndCueSlidesFollowTheirSwitchesWhateverTheMode)
    {
        // "#BLACK" and comment lines project nothing in any mode. A cue is shown with its
        // bracketed tag and the "stage" role only while its own switch is on, and even then no
        // line block is visible. Dialogue is trimmed. original_translation joins the two languages
        // with a blank line, and translation shows "Hello" alone.
        const std::vector<ContentCase> cases {
            { "#BLACK", true, true, "original_translation", "", "normal", false },
            { "# DIDASCALIE: il sort", true, false, "original", "[DIDASCALIE] il sort", "stage", false },
            { "# DIDASCALIE: il sort", false, true, "original", "", "normal", false },
            { "# SON: pluie", false, true, "original", "[SON] pluie", "stage", false },
            { "# SON: pluie", true, false, "original", "", "normal", false },
            { "# note du régisseur", true, true, "original", "", "normal", false },
            { "  Bonjour  ", false, false, "original", "Bonjour", "normal", true },
            { "Bonjour", false, false, "original_translation", "Bonjour\n\nHello", "normal", true },
            { "Bonjour", false, false, "translation", "Hello", "normal", true },
        };
        for (const ContentCase& c : cases) {
            ShowController show;
            show.restore_state(snapshot_of_texts({ c.slide }));
            // Slide 0 gets a primary translation, so that the translation modes have text to show.
            show.show().set_translation(0, TranslationSlot::primary, "Hello");
            show.set_stage_projection_options(c.show_stage, c.show_sound);
            show.set_projection_mode(c.mode);
            const SlideProjection content = show.projection_content();
            EXPECT_EQ(content.text, c.text) << c.slide << " " << c.mode;
            EXPECT_EQ(content.role, c.role) << c.slide;
            // projection_content, projection_text_for_index and the packet must agree on the same
            // text and role.
            EXPECT_EQ(show.projection_text_for_index(0), c.text);
            const nlohmann::ordered_json packet = show.projection_packet_for_index(0);
            EXPECT_EQ(packet["composed_text"], c.text) << c.slide;
            EXPECT_EQ(packet["text_role"], c.role);
            bool any_visible = false;
            for (const auto& block : packet["lines"])
                any_visible = any_visible || block["visible"].get<bool>();
            EXPECT_EQ(any_visible, c.blocks_visible) << c.slide;
        }
    }

    TEST(SlideContent, PacketCarriesTheShowsStyleAndDiagnostics)
    {
        ShowController show;
        // The second argument of snapshot_of_texts makes the slide at index 1 current, so the
        // packet reports slide 2 of 2 along with that slide's stable id.
        show.restore_state(snapshot_of_texts({ "Un", "Deux" }, 1));
        show.set_font_scale(1.5, 0.5);
        const nlohmann::ordered_json packet = show.projection_packet_for_index();
        EXPECT_EQ(packet["slide_number"], 2);
        EXPECT_EQ(packet["slide_count"], 2);
        EXPECT_EQ(packet["slide_stable_id"], show.get_slide_id(1));
        EXPECT_EQ(packet["show_id"], show.project_identity().current_project_id);
        EXPECT_EQ(packet["layout"]["frame_rect"], nlohmann::ordered_json::array({ 100, 777, 1720, 216 }));
        EXPECT_EQ(packet["diagnostics"]["show_title"], "Vormelle");
        EXPECT_TRUE(packet["diagnostics"].contains("audience_languages"));
        EXPECT_EQ(packet["output_state"], "normal");
    }

    TEST(SlideContent, DiagnosticsEndWithTheAudienceFilterNote)
    {
        ShowController show;
        // The same controller is restored first to an empty show and then to one slide.
        // ordered_json keeps insertion order, so checking the last key shows that the note is
        // appended after every other diagnostic in both cases.
        for (const std::vector<std::string>& slides :
            { std::vector<std::string> {}, std::vector<std::string> { "Un" } }) {
            show.restore_state(snapshot_of_texts(slides));
            const nlohmann::ordered_json diagnostics = show.projection_packet_for_index()["diagnostics"];
            ASSERT_TRUE(diagnostics.is_object());
            std::vector<std::string> keys;
            for (const auto& [key, value] : diagnostics.items())
                keys.push_back(key);
            ASSERT_FALSE(keys.empty());
            EXPECT_EQ(keys.back(), "audience_filter_note");
            EXPECT_EQ(diagnostics["audience_filter_note"],
                "Audience output uses the projection packet for current-slide filtering; stage/comment visibility "
                "remains governed by Text Filtering / Cue Rules.");
        }
    }

} // namespace
} // namespace vormelle::testing
