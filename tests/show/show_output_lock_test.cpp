/*
 * Checks the Live Lock gate on projection settings. Each guarded operation from a parameter list
 * is run twice. Run while locked, it must leave the settings snapshot, the unsaved flag and the
 * send count unchanged. It must still bump the state version, set the lock message, record its
 * action name and log exactly one warning. Run while unlocked, it must bump the version and,
 * unless it is a backend operation, change the snapshot. A final test checks that the calls that
 * run the show are never refused under the lock.
 */
#include "show_fixture.h"

#include "output/web_backend.h"
#include "support/log_capture.h"

namespace vormelle::testing {
namespace {

    // Everything the output operations could change, in one comparable value.
    nlohmann::json settings_state(const ShowController& show)
    {
        // Gathers every font, layout, mode, colour, stage cue, upcoming and backend field into one
        // JSON value, so one equality check covers them all.
        const ShowSettings& s = show.settings();
        nlohmann::json state {
            { "font", { s.look.font.family, s.look.font.effective_size, s.look.font.scale_x, s.look.font.scale_y } },
            { "layout",
                { s.look.layout.max_lines, s.look.layout.language_gap_px, s.look.layout.line_spacing_px,
                    s.look.layout.text_margin_px, s.look.show_frame } },
            { "mode", { s.projection_mode, s.show_translation } },
            { "colours",
                { colour_list(s.look.style.fg), colour_list(s.look.style.bg), s.look.style.outline_px,
                    s.look.style.shadow_px } },
            { "stage",
                { s.show_stage_directions, s.show_sound_cues, colour_list(s.look.stage.fg),
                    colour_list(s.look.stage.bg), s.look.stage.font_scale, s.look.stage.italic } },
            { "upcoming",
                { s.upcoming_count, s.upcoming_show_sound_cues, s.upcoming_skip_hidden_comments, s.upcoming_font_size,
                    s.upcoming_text_fg } },
            { "backend", show.output_manager().selected_backend() },
        };
        // The frame entry is added only when a frame rect is set, so an unset rect and a set rect
        // compare as different.
        if (s.look.frame_rect)
            state["frame"] = { s.look.frame_rect->x, s.look.frame_rect->width };
        return state;
    }

    // Pairs an operation with the exact action name it must report, both in last_blocked_action
    // and in the warning text. Two different calls can share one name, for example
    // set_language_gap and adjust_language_gap.
    struct GuardedOutputOperation {
        std::string action_name;
        std::function<void(ShowController&)> run;
    };

    // Lets gtest print a parameter by its action name instead of as raw bytes.
    void PrintTo(const GuardedOutputOperation& operation, std::ostream* out) { *out << operation.action_name; }

    std::vector<GuardedOutputOperation> guarded_output_operations()
    {
        return {
            { "Change projection style", [](ShowController& s) { s.set_prompter_style("Serif", 60); } },
            { "Change projection text effects", [](ShowController& s) { s.set_text_fx(5, 6, 7); } },
            { "Change stage cue projection", [](ShowController& s) { s.set_stage_projection_options(true, true); } },
            { "Change stage cue style", [](ShowController& s) { s.set_stage_text_style("#112233", "#000000", 1.0); } },
            { "Change line spacing", [](ShowController& s) { s.set_line_spacing(9); } },
            { "Change projection ratio", [](ShowController& s) { s.set_font_scale(2, 2); } },
            { "Change max lines", [](ShowController& s) { s.set_max_lines(2); } },
            { "Change language gap", [](ShowController& s) { s.set_language_gap(3); } },
            { "Change language gap", [](ShowController& s) { s.adjust_language_gap(5); } },
            { "Change global font size", [](ShowController& s) { s.adjust_font(4); } },
            { "Toggle projection frame", [](ShowController& s) { s.toggle_projection_frame(false); } },
            { "Change projection mode", [](ShowController& s) { s.set_projection_mode("translation"); } },
            { "Change projection mode", [](ShowController& s) { s.set_projection_components(true, true, false); } },
            { "Change upcoming slide navigation/display", [](ShowController& s) { s.set_upcoming_options(5); } },
            { "Change upcoming slide style", [](ShowController& s) { s.set_upcoming_style(20); } },
            { "Switch output backend", [](ShowController& s) { s.select_output_backend("web"); } },
            { "Start Window backend", [](ShowController& s) { s.start_window_backend(); } },
            { "Stop output backend", [](ShowController& s) { s.stop_output_backend(); } },
        };
    }

    // The web backend is registered so that the backend operations have a target. Sends are zeroed
    // after locking, so the message that locking itself sends is not counted against the
    // operation.
    class OutputLiveLockGate : public ShowFixture, public ::testing::WithParamInterface<GuardedOutputOperation> {
    protected:
        void SetUp() override
        {
            load({ "Bonjour", "Salut" });
            show.output_manager().register_backend(std::make_shared<WebProjectionBackend>());
            show.set_live_lock(true);
            output->sends = 0;
        }
    };

    TEST_P(OutputLiveLockGate, RefusesWithTheProjectionSettingsMessage)
    {
        const GuardedOutputOperation& operation = GetParam();
        const nlohmann::json before = settings_state(show);
        const auto version = show.get_state_version();
        const std::string message = "Live Lock is active: projection settings are locked.";
        LogCapture logs;
        operation.run(show);
        EXPECT_EQ(settings_state(show), before);
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_EQ(output->sends, 0);
        // A refused call must still change the state version; only the settings stay as they were.
        EXPECT_NE(show.get_state_version(), version);
        EXPECT_EQ(show.get_live_lock_message(), message);
        EXPECT_EQ(show.live_mode().last_blocked_action, operation.action_name);
        // The warning must appear exactly once, in the form "WARNING show_control: <action>
        // blocked: <message>".
        EXPECT_EQ(logs.count("WARNING show_control: " + operation.action_name + " blocked: " + message), 1U)
            << ::testing::PrintToString(logs.lines());
    }

    TEST_P(OutputLiveLockGate, RunsUnlocked)
    {
        const GuardedOutputOperation& operation = GetParam();
        // Unlocking happens before the snapshot, so the lock change itself is not counted as the
        // operation's effect.
        show.set_live_lock(false);
        const nlohmann::json before = settings_state(show);
        const auto version = show.get_state_version();
        LogCapture logs;
        operation.run(show);
        EXPECT_FALSE(logs.contains("blocked"));
        EXPECT_GT(show.get_state_version(), version);
        // Operations whose name contains "backend" are only required to bump the version, not to
        // change the settings snapshot.
        if (operation.action_name.find("backend") == std::string::npos) {
            EXPECT_NE(settings_state(show), before) << operation.action_name << " did nothing while unlocked";
        }
    }

    INSTANTIATE_TEST_SUITE_P(Operations, OutputLiveLockGate, ::testing::ValuesIn(guarded_output_operations()),
        [](const ::testing::TestParamInfo<GuardedOutputOperation>& info) {
            // The index prefix keeps operations with the same name apart, and every
            // non-alphanumeric character becomes '_', giving "7_Change_language_gap" and
            // "8_Change_language_gap". The cast to unsigned char keeps std::isalnum defined for
            // bytes above 127.
            std::string name = std::to_string(info.index) + "_";
            for (const char c : info.param.action_name)
                name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
            return name;
        });

    using OutputUnderLiveLock = ShowFixture;

    // Traced: next moves to 1, goto_last to 2, and previous back to 1, which toggle_pin then pins.
    // The last resume returns the output to "normal" after blackout and panic. No call is refused
    // and no lock message is left behind.
    TEST_F(OutputUnderLiveLock, RunningTheShowIsNeverRefused)
    {
        load({ "Un", "Deux", "Trois" });
        show.set_live_lock(true);
        LogCapture logs;
        show.next_subtitle();
        show.pause_output();
        show.resume_output();
        show.blackout_output();
        show.panic_black();
        show.resume_output();
        show.goto_last();
        show.previous_subtitle();
        show.toggle_pin();
        show.set_ui_text_colors("#000000");
        EXPECT_EQ(show.current_index(), 1U);
        EXPECT_EQ(show.get_output_state(), "normal");
        EXPECT_TRUE(show.is_pinned(1));
        EXPECT_FALSE(logs.contains("blocked"));
        EXPECT_EQ(show.get_live_lock_message(), "");
    }

} // namespace
} // namespace vormelle::testing
