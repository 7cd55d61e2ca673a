/*
 * Exercises the controller's undo history: the bound of 80 undo steps, the loss of redo after a
 * new edit, which index undo and redo restore, and a full undo and redo round trip over thirteen
 * kinds of edit. It also covers what restore_state does with an out-of-range index, an unknown
 * projection mode and an empty snapshot. show_state compares every per-slide value plus the font
 * size, so the round trip catches any field that an edit leaves out of its snapshot.
 */
#include "show_fixture.h"

namespace vormelle::testing {
namespace {

    using ShowHistory = ShowFixture;

    TEST_F(ShowHistory, EightyOneEditsKeepEightyUndoSteps)
    {
        load({ "start" });
        // 81 edits push 81 snapshots, but only the newest 80 are kept. The snapshot holding start
        // is dropped, so a full undo stops at edit 1.
        for (int i = 1; i <= 81; ++i)
            show.update_slide("edit " + std::to_string(i));
        EXPECT_EQ(show.history().undo_count(), 80U);
        while (show.can_undo())
            show.undo();
        EXPECT_EQ(show.subtitle(0), "edit 1") << "the state before the first edit is gone";
        EXPECT_EQ(show.history().redo_count(), 80U);
    }

    TEST_F(ShowHistory, AnEditAfterUndoEmptiesRedo)
    {
        load({ "A" });
        show.update_slide("B");
        show.undo();
        EXPECT_TRUE(show.can_redo());
        show.update_slide("C");
        EXPECT_FALSE(show.can_redo());
        // Redo with nothing left to redo leaves C in place.
        show.redo();
        EXPECT_EQ(show.subtitle(0), "C");
    }

    TEST_F(ShowHistory, UndoRestoresTheSnapshotIndexAndRedoTheIndexAtUndoTime)
    {
        load({ "A", "B", "C" }, 0);
        show.insert_slide_after("new");
        EXPECT_EQ(show.current_index(), 1U);
        // select moves to the last slide without adding an undo step.
        select(3);
        // Undo goes back to the index stored with the snapshot, which was taken before the insert
        // at index 0. Redo then restores index 3, where the show stood when undo was called.
        show.undo();
        EXPECT_EQ(texts(), (std::vector<std::string> { "A", "B", "C" }));
        EXPECT_EQ(show.current_index(), 0U);
        show.redo();
        EXPECT_EQ(texts(), (std::vector<std::string> { "A", "new", "B", "C" }));
        EXPECT_EQ(show.current_index(), 3U);
        EXPECT_TRUE(show.is_unsaved());
    }

    TEST_F(ShowHistory, UndoAndRedoRoundTripEveryEdit)
    {
        load({ "Bonjour. Au revoir.", "Salut", "Merci", "#noir", "Adieu" }, 0);
        // A splitter that returns each text whole, so the round trip does not depend on the
        // default splitting rules.
        show.set_slide_splitter(
            [](const std::string& text, const ShowSettings&) { return std::vector<std::string> { text }; });
        set_translations({ "Hello. Goodbye.", "Hi", "Thanks", "", "Farewell" });
        show.set_translation_status(1, "machine");
        show.toggle_pin(2);
        show.toggle_pin(4);
        // Drops the entries left by the setup, so the undo count equals the number of edits below.
        show.clear_history();

        const std::vector<std::function<void()>> edits {
            [this] { show.split_current_slide(8); },
            [this] { show.update_translation_entry("Hello."); },
            [this] { show.merge_with_next(); },
            [this] { show.update_slide("Bonjour tout le monde"); },
            [this] { show.insert_black_slide_after(); },
            [this] { show.update_secondary_translation_entry("Hallo"); },
            [this] { show.delete_current_slide(); },
            [this] { show.make_current_black(); },
            [this] { show.adjust_current_slide_font_offset(12); },
            [this] { show.update_current_texts("Encore", "Again", "Noch"); },
            [this] { show.clear_secondary_translations(); },
            [this] { show.reset_all_slide_font_offsets(); },
            [this] { show.clear_all_translations(); },
        };
        // states[k] is the state after k edits. Undo from step k must give states[k-1], and redo
        // must give states[k] again.
        std::vector<nlohmann::ordered_json> states { show_state() };
        for (const auto& edit : edits) {
            edit();
            states.push_back(show_state());
        }
        ASSERT_EQ(show.history().undo_count(), edits.size());
        for (std::size_t step = edits.size(); step > 0; --step) {
            show.undo();
            ASSERT_EQ(show_state(), states[step - 1]) << "undo to state " << step - 1;
        }
        EXPECT_FALSE(show.can_undo());
        for (std::size_t step = 1; step <= edits.size(); ++step) {
            show.redo();
            ASSERT_EQ(show_state(), states[step]) << "redo to state " << step;
        }
        EXPECT_FALSE(show.can_redo());
    }

    TEST_F(ShowHistory, UndoBringsBackTheProjectionModeButNoOtherSetting)
    {
        load({ "A" });
        show.update_settings(
            [](ShowSettings& settings) {
                settings.projection_mode = "translation";
                settings.look.font.effective_size = 50;
            },
            SettingsChange::project);
        show.update_slide("B");
        show.update_settings(
            [](ShowSettings& settings) {
                settings.projection_mode = "original";
                settings.look.font.effective_size = 60;
            },
            SettingsChange::project);
        // The snapshot taken by the edit to B holds projection mode translation, so undo brings
        // that mode back and show_translation follows it. The font size of 60 is not part of the
        // snapshot and stays.
        show.undo();
        EXPECT_EQ(show.settings().projection_mode, "translation");
        EXPECT_TRUE(show.settings().show_translation);
        EXPECT_EQ(show.settings().look.font.effective_size, 60);
    }

    TEST_F(ShowHistory, RestoreClampsTheIndexAndKeepsUnknownModesOut)
    {
        // Index 99 is clamped to the last slide, index 1.
        ShowSnapshot snapshot = snapshot_of_texts({ "A", "B" }, 99);
        // An unknown mode is replaced by original when the snapshot is restored.
        snapshot.projection_mode = "hologram";
        SlideRecord pinned = snapshot.slides[1];
        pinned.pinned = true;
        snapshot.slides.set(1, pinned);
        show.restore_state(snapshot);
        EXPECT_EQ(show.current_index(), 1U);
        EXPECT_EQ(show.settings().projection_mode, "original");
        // Pins are rebuilt from the pinned flag of each slide.
        EXPECT_EQ(show.get_pins(), (std::vector<int> { 1 }));
        EXPECT_EQ(comments(), (std::vector<std::string> { "", "" }));
        EXPECT_EQ(output->sends, 1);
        EXPECT_TRUE(show.is_unsaved());

        // A negative index clamps to 0, and an empty snapshot leaves an empty show at index 0.
        snapshot.index = -3;
        show.restore_state(snapshot);
        EXPECT_EQ(show.current_index(), 0U);
        show.restore_state(ShowSnapshot {});
        EXPECT_EQ(show.current_index(), 0U);
        EXPECT_TRUE(show.empty());
    }

    TEST_F(ShowHistory, SnapshotsAreUnaffectedByLaterEdits)
    {
        load({ "A", "B" });
        // The snapshot's slides must stay as they were when the show is edited afterwards.
        const ShowSnapshot before = show.make_history_snapshot();
        show.update_slide("changed");
        show.show().set_translation(1, TranslationSlot::primary, "later");
        show.insert_slide_after("more");
        ASSERT_EQ(before.slides.size(), 2U);
        EXPECT_EQ(before.slides[0].text, "A");
        EXPECT_EQ(before.slides[1].text, "B");
        EXPECT_EQ(before.slides[1].translation_1, "");
    }

    TEST_F(ShowHistory, SaveStateAndClearHistory)
    {
        load({ "A" });
        // save_state pushes an undo step on its own and marks the show unsaved.
        show.save_state();
        EXPECT_TRUE(show.can_undo());
        EXPECT_TRUE(show.is_unsaved());
        show.clear_history();
        EXPECT_FALSE(show.can_undo());
        EXPECT_FALSE(show.can_redo());
    }

} // namespace
} // namespace vormelle::testing
