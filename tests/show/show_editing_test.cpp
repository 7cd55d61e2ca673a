/*
 * Checks one edit at a time on a ShowController, single-threaded: text and translation updates,
 * clearing, splitting, merging, deleting, inserting, blacking out a slide, edits on an empty show
 * and a failing output. Besides the resulting slides, each test checks the side effects an edit
 * must have: how many undo entries it records, whether the show becomes unsaved, how often
 * output->sends was called, and how ids, comments, statuses, font offsets and pins move with the
 * slides. Several tests call clear_history or clear_unsaved after setting up, so the counts they
 * check cover only the edit under test.
 */
#include "show_fixture.h"

#include "support/log_capture.h"

#include <set>

namespace vormelle::testing {
namespace {

    using ShowEditing = ShowFixture;

    TEST_F(ShowEditing, UpdateSlideKeepsTranslationsWhenOnlyCaseChanges)
    {
        load({ "Bonjour madame", "Salut" });
        show.show().set_translation(0, TranslationSlot::primary, "Hello madam");
        show.show().set_translation(0, TranslationSlot::secondary, "Hallo");
        show.set_translation_status(0, "validated");
        show.set_translation_status(0, "locked", TranslationSlot::secondary);
        // Clearing the unsaved flag here lets the test see that the case-only edit below marks the
        // show unsaved again.
        show.clear_unsaved();

        // The text is trimmed, and the change is only in letter case, so both translations and
        // their statuses stay.
        show.update_slide("  BONJOUR Madame ");
        EXPECT_EQ(show.subtitle(0), "BONJOUR Madame");
        EXPECT_EQ(show.get_translation(0), "Hello madam");
        EXPECT_EQ(show.get_translation_status(0), "validated");
        EXPECT_EQ(show.get_translation_status(0, TranslationSlot::secondary), "locked");
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_EQ(show.history().undo_count(), 1U);
        // One send for the single edit, the load itself having sent nothing.
        EXPECT_EQ(output->sends, 1);

        // A real change of words clears both slots and resets both statuses to empty.
        show.update_slide("Bonsoir madame");
        EXPECT_EQ(show.get_translation(0), "");
        EXPECT_EQ(show.get_secondary_translation(0), "");
        EXPECT_EQ(show.get_translation_status(0), "empty");
        EXPECT_EQ(show.get_translation_status(0, TranslationSlot::secondary), "empty");
    }

    TEST_F(ShowEditing, UpdateTranslationEntriesSetTheirStatus)
    {
        load({ "A", "B" }, 1);
        show.update_translation_entry("  Bee ");
        EXPECT_EQ(show.get_translation(1), "Bee");
        EXPECT_EQ(show.get_translation_status(1), "edited");
        show.update_secondary_translation_entry("Biene");
        EXPECT_EQ(show.get_secondary_translation(1), "Biene");
        EXPECT_EQ(show.get_translation_status(1, TranslationSlot::secondary), "edited");
        // A translation of only spaces trims to nothing and counts as empty, not edited.
        show.update_translation_entry("   ");
        EXPECT_EQ(show.get_translation(1), "");
        EXPECT_EQ(show.get_translation_status(1), "empty");
        // Each of the three entries above is its own undo step and its own send.
        EXPECT_EQ(show.history().undo_count(), 3U);
        EXPECT_EQ(output->sends, 3);
    }

    TEST_F(ShowEditing, UpdateCurrentTextsRecordsOnlyRealChanges)
    {
        load({ "Bonjour" });
        show.show().set_translation(0, TranslationSlot::primary, "Hello");
        show.set_translation_status(0, "validated");
        show.clear_unsaved();

        // After trimming, both texts equal what is stored, so nothing is recorded and the show
        // stays saved.
        show.update_current_texts(" Bonjour ", "Hello ", "");
        EXPECT_FALSE(show.can_undo());
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_EQ(output->sends, 1) << "sent even when nothing changed";
        EXPECT_EQ(show.get_translation_status(0), "validated");

        show.update_current_texts("Bonsoir", "Hello", "");
        EXPECT_EQ(show.history().undo_count(), 1U);
        EXPECT_EQ(show.subtitle(0), "Bonsoir");
        EXPECT_EQ(show.get_translation(0), "Hello") << "a changed original keeps its translations here";
        // This path marks the primary status edited even though the translation text itself did
        // not change.
        EXPECT_EQ(show.get_translation_status(0), "edited");
        EXPECT_EQ(show.get_translation_status(0, TranslationSlot::secondary), "empty");
        EXPECT_EQ(output->sends, 2);
    }

    TEST_F(ShowEditing, ClearTranslations)
    {
        load({ "A", "B" });
        set_translations({ "a", "b" });
        set_translations({ "c", "d" }, TranslationSlot::secondary);
        show.set_translation_status(0, "locked");
        show.set_translation_status(1, "machine", TranslationSlot::secondary);

        // Only the secondary slot and its statuses are reset; the primary locked status survives.
        show.clear_secondary_translations();
        EXPECT_EQ(translations(), (std::vector<std::string> { "a", "b" }));
        EXPECT_EQ(translations(TranslationSlot::secondary), (std::vector<std::string> { "", "" }));
        EXPECT_EQ(show.get_translation_status(0), "locked");
        EXPECT_EQ(show.get_translation_status(1, TranslationSlot::secondary), "empty");

        show.clear_all_translations();
        EXPECT_EQ(translations(), (std::vector<std::string> { "", "" }));
        EXPECT_EQ(show.get_translation_status(0), "empty");
        // One undo entry per clear, so the undo below reverts only the clear of all translations.
        EXPECT_EQ(show.history().undo_count(), 2U);
        show.undo();
        EXPECT_EQ(translations(), (std::vector<std::string> { "a", "b" }));
        EXPECT_EQ(show.get_translation_status(0), "locked");
    }

    TEST_F(ShowEditing, SplitKeepsTheFirstPieceAndMakesNewSlides)
    {
        load({ "Avant", "Bonjour. Au revoir.", "Après" }, 1);
        const std::string id = show.get_slide_id(1);
        show.set_comment(1, "cue");
        show.show().set_translation(1, TranslationSlot::primary, "Hello. Goodbye.");
        show.set_translation_status(1, "validated");
        show.adjust_current_slide_font_offset(6);
        show.clear_history();

        // Offset 8 is the space after "Bonjour.": the pieces are "Bonjour." and "Au revoir." once
        // trimmed.
        show.split_current_slide(8);
        EXPECT_EQ(texts(), (std::vector<std::string> { "Avant", "Bonjour.", "Au revoir.", "Après" }));
        EXPECT_EQ(show.current_index(), 1U);
        EXPECT_EQ(show.get_slide_id(1), id);
        EXPECT_NE(show.get_slide_id(2), id);
        // New slides get a fresh id of 32 characters, while the first piece keeps the old one.
        EXPECT_EQ(show.get_slide_id(2).size(), 32U);
        EXPECT_EQ(show.get_comment(1), "cue");
        EXPECT_EQ(show.get_comment(2), "");
        EXPECT_EQ(show.get_translation(1), "Hello. Goodbye.");
        EXPECT_EQ(show.get_translation(2), "");
        EXPECT_EQ(show.get_translation_status(1), "validated");
        EXPECT_EQ(show.get_translation_status(2), "empty");
        EXPECT_EQ(show.get_slide_font_size_offset(1), 6);
        EXPECT_EQ(show.get_slide_font_size_offset(2), 0);
        EXPECT_EQ(show.history().undo_count(), 1U);
        // The split slide moves to index 2 and the new piece at index 2 starts with nothing.
        EXPECT_EQ(translations(), (std::vector<std::string> { "", "Hello. Goodbye.", "", "" }));
    }

    // One table row: the cursor value given to split_current_slide and the slide texts expected
    // afterwards.
    struct CursorCase {
        nlohmann::json cursor;
        std::vector<std::string> expected;
    };

    class SplitCursor : public ShowFixture, public ::testing::WithParamInterface<CursorCase> { };

    TEST_P(SplitCursor, ReadsTheCursorAsACharacterOffset)
    {
        // 13 characters but more bytes in UTF-8, since É and é take two bytes each; a byte offset
        // of 4 would cut inside é.
        load({ "Été chaud ici" });
        show.split_current_slide(GetParam().cursor);
        EXPECT_EQ(texts(), GetParam().expected) << GetParam().cursor.dump();
        // Only a split that produced pieces records an undo step.
        EXPECT_EQ(show.can_undo(), GetParam().expected.size() > 1);
    }

    // 4.9 behaves like 4; "9" and "3 " are read as numbers; "nine" and null both fall back to a
    // split after 6 characters; 0, 13, -7 and 1e300 leave the slide whole.
    INSTANTIATE_TEST_SUITE_P(Table, SplitCursor,
        ::testing::Values(CursorCase { 4, { "Été", "chaud ici" } }, CursorCase { 4.9, { "Été", "chaud ici" } },
            CursorCase { "9", { "Été chaud", "ici" } }, CursorCase { "nine", { "Été ch", "aud ici" } },
            CursorCase { nullptr, { "Été ch", "aud ici" } }, CursorCase { 0, { "Été chaud ici" } },
            CursorCase { 13, { "Été chaud ici" } }, CursorCase { -7, { "Été chaud ici" } },
            CursorCase { 1e300, { "Été chaud ici" } }, CursorCase { "3 ", { "Été", "chaud ici" } }));

    TEST_F(ShowEditing, SplitIntoSeveralSlidesShiftsThePins)
    {
        load({ "0", "1", "un deux trois", "3", "4", "5" }, 2);
        show.set_slide_splitter([](const std::string& text, const ShowSettings&) {
            // Cursor 3 gives "un" first; the splitter then cuts the remaining "deux trois" at
            // offsets 4 and 5 into "deux" and "trois".
            return std::vector<std::string> { text.substr(0, 4), text.substr(5) };
        });
        show.toggle_pin(2);
        show.toggle_pin(5);
        show.split_current_slide(3);
        EXPECT_EQ(texts(), (std::vector<std::string> { "0", "1", "un", "deux", "trois", "3", "4", "5" }));
        // The pin on the split slide stays at 2; the pin at 5 moves to 7 because two slides were
        // added before it.
        EXPECT_EQ(show.get_pins(), (std::vector<int> { 2, 7 }));
        const std::vector<std::string> ids = slide_ids();
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 8U) << "every new piece has its own id";
    }

    TEST_F(ShowEditing, MergeWithNextCombinesEverything)
    {
        load({ "0", "1", "2", "Bonjour.", "  Au revoir.", "5", "6" }, 3);
        const std::string kept_id = show.get_slide_id(3);
        const std::string lost_id = show.get_slide_id(4);
        set_translations({ "", "", "", "Hello.", "Goodbye." });
        show.set_translation_status(3, "validated");
        show.set_translation_status(4, "validated");
        show.set_comment(3, "cue A");
        show.set_comment(4, "cue B");
        show.adjust_current_slide_font_offset(-4);
        select(4);
        show.adjust_current_slide_font_offset(2);
        select(3);
        // Pins on both merged slides and on one after them, to see a duplicate drop and a shift.
        for (const long long pin : { 3, 4, 6 })
            show.toggle_pin(pin);
        show.clear_history();

        show.merge_with_next();
        // The second text's leading spaces are trimmed and the two texts are joined with one
        // space.
        EXPECT_EQ(texts(), (std::vector<std::string> { "0", "1", "2", "Bonjour. Au revoir.", "5", "6" }));
        // Translations are joined with a line break, not a space.
        EXPECT_EQ(show.get_translation(3), "Hello.\nGoodbye.");
        EXPECT_EQ(show.get_translation_status(3), "validated");
        EXPECT_EQ(show.get_translation_status(3, TranslationSlot::secondary), "empty");
        // The merged slide keeps the first slide's offset of -4; the second slide's 2 is dropped.
        EXPECT_EQ(show.get_slide_font_size_offset(3), -4);
        EXPECT_EQ(show.get_comment(3), "cue A | cue B");
        EXPECT_EQ(show.get_slide_id(3), kept_id);
        const std::vector<std::string> ids = slide_ids();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), lost_id), 0);
        // The pins at 3 and 4 collapse into one at 3, and the pin at 6 shifts down to 5.
        EXPECT_EQ(show.get_pins(), (std::vector<int> { 3, 5 }));
        EXPECT_EQ(show.current_index(), 3U);
        EXPECT_EQ(show.history().undo_count(), 1U);
    }

    TEST_F(ShowEditing, MergeJoinsTextsAndCommentsCarefully)
    {
        // Trailing and leading spaces at the joint collapse into one space.
        load({ "Je pense  ", "  donc je suis", "", "x" });
        show.set_comment(1, "only second");
        show.merge_with_next();
        EXPECT_EQ(show.subtitle(0), "Je pense donc je suis");
        // With the first comment empty, the second is taken alone, without the " | " separator.
        EXPECT_EQ(show.get_comment(0), "only second");
        // Merging with an empty slide removes it and leaves the text as it was.
        show.merge_with_next();
        EXPECT_EQ(show.subtitle(0), "Je pense donc je suis");
        EXPECT_EQ(texts().size(), 2U);
    }

    TEST_F(ShowEditing, MergeOnTheLastSlideDoesNothing)
    {
        load({ "A", "B" }, 1);
        show.merge_with_next();
        EXPECT_EQ(texts().size(), 2U);
        EXPECT_FALSE(show.can_undo());
        // No next slide: no change, no undo step, no send.
        EXPECT_EQ(output->sends, 0);
    }

    TEST_F(ShowEditing, DeleteMovesTheCurrentIndexAndPins)
    {
        load({ "A", "B", "C", "D" }, 1);
        show.toggle_pin(1);
        show.toggle_pin(3);
        show.delete_current_slide();
        EXPECT_EQ(texts(), (std::vector<std::string> { "A", "C", "D" }));
        // The index stays 1, which now points at C, the slide that followed the deleted one.
        EXPECT_EQ(show.current_index(), 1U) << "the slide that followed";
        // The pin on the deleted slide goes, and the pin at 3 moves to 2.
        EXPECT_EQ(show.get_pins(), std::vector<int> { 2 });
        select(2);
        show.delete_current_slide();
        // Deleting the last slide moves the index back to the new last slide.
        EXPECT_EQ(show.current_index(), 1U) << "the new last slide";
        show.delete_current_slide();
        show.delete_current_slide();
        EXPECT_TRUE(show.empty());
        EXPECT_EQ(show.current_index(), 0U);
        EXPECT_EQ(show.history().undo_count(), 4U);
        show.delete_current_slide();
        // The fifth delete finds no slide, so the count stays at 4.
        EXPECT_EQ(show.history().undo_count(), 4U) << "nothing to delete, nothing recorded";
    }

    TEST_F(ShowEditing, InsertionsMakeTheNewSlideCurrent)
    {
        load({ "0", "1", "2", "3", "4", "5" }, 4);
        show.toggle_pin(4);
        show.toggle_pin(5);
        show.insert_black_slide_after();
        EXPECT_EQ(show.subtitle(5), "#BLACK");
        EXPECT_EQ(show.current_index(), 5U);
        // The pin at 4 is before the insertion and stays; the pin at 5 moves to 6.
        EXPECT_EQ(show.get_pins(), (std::vector<int> { 4, 6 }));
        EXPECT_EQ(show.get_translation_status(5), "empty");
        show.add_empty_slide();
        EXPECT_EQ(show.subtitle(6), "");
        // An empty slide counts as a black slide as well as "#BLACK" does.
        EXPECT_TRUE(is_black_slide(show.subtitle(6)));
        show.insert_slide_after("Nouveau");
        EXPECT_EQ(show.subtitle(7), "Nouveau");
        EXPECT_EQ(show.current_index(), 7U);
        // One undo step for each of the three insertions.
        EXPECT_EQ(show.history().undo_count(), 3U);
    }

    TEST_F(ShowEditing, InsertIntoAnEmptyShow)
    {
        show.insert_slide_after("Premier");
        EXPECT_EQ(texts(), std::vector<std::string> { "Premier" });
        EXPECT_EQ(show.current_index(), 0U);
        EXPECT_EQ(show.get_slide_id(0).size(), 32U) << "a fresh id";
    }

    TEST_F(ShowEditing, MakeCurrentBlack)
    {
        show.make_current_black();
        // On an empty show this creates a single black slide rather than doing nothing.
        EXPECT_EQ(texts(), std::vector<std::string> { "#BLACK" });
        EXPECT_EQ(show.history().undo_count(), 1U);

        // Loading replaces the black slide, so the checks below start from a fresh show.
        load({ "Bonjour", "Salut" }, 1);
        const std::string id = show.get_slide_id(1);
        show.set_comment(1, "note");
        show.toggle_pin(1);
        show.show().set_translation(1, TranslationSlot::primary, "Hi");
        show.set_translation_status(1, "locked");
        show.make_current_black();
        EXPECT_EQ(show.subtitle(1), "#BLACK");
        EXPECT_EQ(show.get_translation(1), "");
        // Even a locked translation is cleared, but the slide keeps its id, comment and pin.
        EXPECT_EQ(show.get_translation_status(1), "empty");
        EXPECT_EQ(show.get_slide_id(1), id);
        EXPECT_EQ(show.get_comment(1), "note");
        EXPECT_TRUE(show.is_pinned(1));
    }

    // Every edit that needs slides is a silent no-op on an empty show.
    TEST_F(ShowEditing, EditsOnAnEmptyShowRecordNothing)
    {
        const std::vector<std::pair<std::string, std::function<void()>>> edits {
            { "update_slide", [this] { show.update_slide("x"); } },
            { "update_translation_entry", [this] { show.update_translation_entry("x"); } },
            { "update_secondary_translation_entry", [this] { show.update_secondary_translation_entry("x"); } },
            { "update_current_texts", [this] { show.update_current_texts("x", "y", "z"); } },
            { "clear_all_translations", [this] { show.clear_all_translations(); } },
            { "clear_secondary_translations", [this] { show.clear_secondary_translations(); } },
            { "split_current_slide", [this] { show.split_current_slide(1); } },
            { "merge_with_next", [this] { show.merge_with_next(); } },
            { "delete_current_slide", [this] { show.delete_current_slide(); } },
            { "undo", [this] { show.undo(); } },
            { "redo", [this] { show.redo(); } },
        };
        // All edits run on the same show, which stays empty, so each starts from the state the
        // previous one left.
        for (const auto& [name, edit] : edits) {
            EXPECT_NO_THROW(edit()) << name;
            EXPECT_TRUE(show.empty()) << name;
            EXPECT_FALSE(show.can_undo()) << name;
            EXPECT_FALSE(show.is_unsaved()) << name;
        }
    }

    TEST_F(ShowEditing, AFailingOutputNeverFailsTheEdit)
    {
        load({ "A" });
        // The fake output reports an error on every send from here on.
        output->fail = true;
        LogCapture logs;
        EXPECT_NO_THROW(show.update_slide("B"));
        EXPECT_EQ(show.subtitle(0), "B");
        // The send error is logged, with the output's own message, instead of being thrown to the
        // caller.
        EXPECT_TRUE(logs.contains("ERROR show_control: send_current failed: projection pipe is gone"));
    }

} // namespace
} // namespace vormelle::testing
