/*
 * Checks the live lock gate of ShowController. With the lock on, every operation in the guarded
 * table must leave the show, its history, its unsaved flag and its output untouched, yet still
 * record a refusal message, the blocked action name and one warning log line. With the lock off,
 * the same operation must change something. The table pairs each operation with the LiveAction
 * kind whose message it expects, and both parameterized tests run over that one table. The
 * remaining tests cover switching the lock itself, the can_ queries that must not record a
 * refusal, and pins, projection warnings and sending, which stay allowed under the lock.
 */
#include "show_fixture.h"

#include "support/log_capture.h"

namespace vormelle::testing {
namespace {

    // One guarded controller operation: its action name, the kind the gate is asked for, and how to call it.
    // Operations added to the controller later join this table.
    struct GuardedOperation {
        // The same text is expected both as the last blocked action and inside the warning log
        // line, so it must match what the controller uses. Several entries share Insert slide.
        std::string action_name;
        // Selects which live_lock_message text the refusal must show.
        LiveAction action;
        std::function<void(ShowController&)> run;
    };

    // Lets GoogleTest print a parameter by its action name in failure output instead of as raw
    // bytes.
    void PrintTo(const GuardedOperation& operation, std::ostream* out) { *out << operation.action_name; }

    std::vector<GuardedOperation> guarded_operations()
    {
        using A = LiveAction;
        // Each entry uses arguments that reach data SetUp filled in, such as the comment of slide
        // 1, the secondary translation slot and a font offset on top of the one already set.
        return {
            { "Edit slide comment", A::modify_slide, [](ShowController& s) { s.set_comment(1, "note"); } },
            { "Validate translation", A::modify_slide, [](ShowController& s) { s.validate_current_translation(); } },
            { "Lock translation", A::modify_slide, [](ShowController& s) { s.lock_current_translation(); } },
            { "Unlock translation", A::modify_slide,
                [](ShowController& s) { s.unlock_current_translation(TranslationSlot::secondary); } },
            { "Change current slide font size", A::output_settings,
                [](ShowController& s) { s.adjust_current_slide_font_offset(4); } },
            { "Reset current slide font size", A::output_settings,
                [](ShowController& s) { s.reset_current_slide_font_offset(); } },
            { "Reset all slide font offsets", A::output_settings,
                [](ShowController& s) { s.reset_all_slide_font_offsets(); } },
            { "Undo edit", A::modify_slide, [](ShowController& s) { s.undo(); } },
            { "Redo edit", A::modify_slide, [](ShowController& s) { s.redo(); } },
            { "Edit slide text", A::modify_slide, [](ShowController& s) { s.update_slide("Changed"); } },
            { "Edit translation 1", A::modify_slide, [](ShowController& s) { s.update_translation_entry("x"); } },
            { "Edit translation 2", A::modify_slide,
                [](ShowController& s) { s.update_secondary_translation_entry("x"); } },
            { "Edit current slide", A::modify_slide, [](ShowController& s) { s.update_current_texts("a", "b", "c"); } },
            { "Clear translations", A::destructive, [](ShowController& s) { s.clear_all_translations(); } },
            { "Clear translation 2", A::destructive, [](ShowController& s) { s.clear_secondary_translations(); } },
            { "Split slide", A::modify_slide, [](ShowController& s) { s.split_current_slide(3); } },
            { "Merge slide", A::modify_slide, [](ShowController& s) { s.merge_with_next(); } },
            { "Delete slide", A::destructive, [](ShowController& s) { s.delete_current_slide(); } },
            { "Insert slide", A::modify_slide, [](ShowController& s) { s.insert_slide_after("new"); } },
            { "Insert slide", A::modify_slide, [](ShowController& s) { s.add_empty_slide(); } },
            { "Insert slide", A::modify_slide, [](ShowController& s) { s.insert_black_slide_after(); } },
            { "Make BLACK slide", A::modify_slide, [](ShowController& s) { s.make_current_black(); } },
        };
    }

    class LiveLockGate : public ShowFixture, public ::testing::WithParamInterface<GuardedOperation> {
    protected:
        // A show with something in every list and in both history stacks, so a refused operation has
        // something it could have changed.
        void SetUp() override
        {
            load({ "Bonjour tout le monde", "Salut", "Merci" }, 0);
            set_translations({ "Hello everyone", "Hi", "Thanks" });
            set_translations({ "Hallo", "", "Danke" }, TranslationSlot::secondary);
            show.set_translation_status(0, "edited");
            show.set_comment(0, "first");
            show.adjust_current_slide_font_offset(3);
            // The edit followed by undo leaves an entry on the redo stack as well as earlier edits
            // on the undo stack, so both undo and redo have work they could do.
            show.update_slide("Bonjour à tous");
            show.undo();
            show.toggle_pin(1);
            // Clearing the unsaved flag and the send counter means the test sees only what the
            // operation under test does.
            show.clear_unsaved();
            output->sends = 0;
        }
    };

    TEST_P(LiveLockGate, RefusesWithTheMessageAndTheLogLineAndChangesNothing)
    {
        const GuardedOperation& operation = GetParam();
        // The lock is switched on before the snapshot, so the switch itself is not compared as a
        // change.
        show.set_live_lock(true);
        const nlohmann::ordered_json before = show_state();
        const auto undo_count = show.history().undo_count();
        const auto redo_count = show.history().redo_count();
        const auto version = show.get_state_version();
        // The expected text comes from live_lock_message for the table's kind, so an entry with
        // the wrong kind fails here.
        const std::string message(live_lock_message(operation.action));

        LogCapture logs;
        operation.run(show);

        EXPECT_EQ(show_state(), before);
        EXPECT_EQ(show.history().undo_count(), undo_count);
        EXPECT_EQ(show.history().redo_count(), redo_count);
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_EQ(output->sends, 0);
        EXPECT_NE(show.get_state_version(), version) << "a refusal changes the version so the console shows it";
        EXPECT_EQ(show.get_live_lock_message(), message);
        EXPECT_EQ(show.live_mode().last_blocked_action, operation.action_name);
        // Exactly one warning line must appear, made of the level, the channel, the action name,
        // the word blocked and the message.
        EXPECT_EQ(logs.count("WARNING show_control: " + operation.action_name + " blocked: " + message), 1U)
            << ::testing::PrintToString(logs.lines());
    }

    TEST_P(LiveLockGate, RunsOnceUnlocked)
    {
        const GuardedOperation& operation = GetParam();
        show.set_live_lock(true);
        // Locking and then unlocking checks that turning the lock off restores editing, not only
        // that a fresh show starts unlocked.
        show.set_live_lock(false);
        const nlohmann::ordered_json before = show_state();
        const std::string before_comment = show.get_comment(1);
        const std::string before_status = show.get_translation_status(0, TranslationSlot::secondary);
        LogCapture logs;
        operation.run(show);
        EXPECT_FALSE(logs.contains("blocked"));
        // Besides the snapshot, this compares the comment of slide 1 and the translation statuses
        // set in SetUp, so an operation whose effect shows only there still counts as a change.
        const bool changed = show_state() != before || show.get_comment(1) != before_comment
            || show.get_translation_status(0, TranslationSlot::secondary) != before_status
            || show.get_translation_status(0) != "edited";
        EXPECT_TRUE(changed) << operation.action_name << " did nothing while unlocked";
    }

    INSTANTIATE_TEST_SUITE_P(Operations, LiveLockGate, ::testing::ValuesIn(guarded_operations()),
        [](const ::testing::TestParamInfo<GuardedOperation>& info) {
            // The index prefix keeps names unique even though three entries are all named Insert
            // slide. For example, entry 0, Edit slide comment, becomes 0_Edit_slide_comment. The
            // unsigned char cast keeps isalnum defined for bytes above 127, such as those of
            // accented letters.
            std::string name = std::to_string(info.index) + "_";
            for (const char c : info.param.action_name)
                name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
            return name;
        });

    using LiveLock = ShowFixture;

    TEST_F(LiveLock, SwitchingReportsOnceAndLogs)
    {
        LogCapture logs;
        StateVersionWatch version(show);
        show.set_live_lock(true);
        EXPECT_TRUE(version.changed());
        // A second enable does nothing: it adds no version bump and no second entry in
        // lock_changes.
        show.set_live_lock(true);
        EXPECT_FALSE(version.changed());
        EXPECT_TRUE(show.is_live_locked());
        EXPECT_EQ(output->lock_changes, std::vector<bool> { true });
        show.set_live_lock(false);
        EXPECT_TRUE(version.changed());
        EXPECT_EQ(output->lock_changes, (std::vector<bool> { true, false }));
        EXPECT_TRUE(logs.contains("INFO show_control: Live Lock enabled"));
        EXPECT_TRUE(logs.contains("INFO show_control: Live Lock disabled"));
    }

    TEST_F(LiveLock, QueriesRecordNothing)
    {
        load({ "A", "B" });
        EXPECT_TRUE(show.can_edit_project());
        show.set_live_lock(true);
        // The refused delete records the destructive message, which the checks below expect to
        // stay in place.
        show.delete_current_slide();
        EXPECT_EQ(texts().size(), 2U);
        EXPECT_EQ(show.get_live_lock_message(), "Live Lock is active: destructive actions are blocked.");
        // The can_ queries only report the lock; they must not overwrite the stored message.
        EXPECT_FALSE(show.can_edit_project());
        EXPECT_FALSE(show.can_modify_slide());
        EXPECT_FALSE(show.can_change_output_settings());
        EXPECT_FALSE(show.can_run_destructive_action());
        EXPECT_EQ(show.get_live_lock_message(), "Live Lock is active: destructive actions are blocked.");
        // Unlike the queries, require_edit_mode records a refusal, so it replaces the message with
        // the slide-modification one.
        EXPECT_FALSE(show.require_edit_mode("Edit slide text"));
        EXPECT_EQ(show.get_live_lock_message(), "Live Lock is active: slide modifications are blocked.");
    }

    TEST_F(LiveLock, NeverRefusesPinsWarningsOrSending)
    {
        load({ "A", "B" });
        show.set_live_lock(true);
        LogCapture logs;
        // Pinning, setting a projection warning and safe_send_current all run under the lock
        // without any refusal being recorded, so the message stays empty and exactly one send
        // reaches the output.
        EXPECT_TRUE(show.toggle_pin(1));
        show.set_projection_warning({ { "visible", true } });
        EXPECT_TRUE(show.get_projection_warning());
        show.safe_send_current();
        EXPECT_EQ(output->sends, 1);
        EXPECT_FALSE(logs.contains("blocked"));
        EXPECT_EQ(show.get_live_lock_message(), "");
    }

} // namespace
} // namespace vormelle::testing
