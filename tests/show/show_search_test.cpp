/*
 * Exercises the show controller's find-and-replace edits on a fixed four-slide show: single-slide
 * replaces, span edits, batch replaces over a list of search results, and the edits a search
 * window makes from one found occurrence. Each edit is checked for its effect on the original, on
 * both translations and their statuses, and on the undo history, the unsaved flag and the output's
 * send count. A search result carries the slide index and the text seen there. Some tests change
 * the show between search and edit, to show that a result is applied only while its slide still
 * holds that text. Other tests set the live lock to show that it refuses the edits tried here.
 */
#include "show_fixture.h"

#include <functional>

namespace vormelle::testing {
namespace {

    class ShowSearch : public ShowFixture {
    protected:
        // Gives slide 0 a validated first translation and a locked second one, the statuses an
        // edit is expected to reset. It then empties the history, the unsaved flag and the send
        // count, so each test counts only its own effects.
        void SetUp() override
        {
            load({ "Bonjour Marie", "Salut", "Marie, viens", "Au revoir Marie" });
            set_translations({ "Hello Marie", "Hi", "Marie, come", "Goodbye Marie" });
            // Only slide 0 gets a second translation; the empty strings leave slides 1 to 3
            // without one.
            set_translations({ "Hallo Marie", "", "", "" }, TranslationSlot::secondary);
            show.set_translation_status(0, "validated");
            show.set_translation_status(0, "locked", TranslationSlot::secondary);
            show.clear_history();
            show.clear_unsaved();
            output->sends = 0;
        }
    };

    TEST_F(ShowSearch, AnOriginalChangedBeyondBlanksLosesItsTranslations)
    {
        // The lower-case pattern matches "Marie", so the default match ignores case. The original
        // changes in more than blanks, so both translations and both statuses are cleared,
        // validated and locked alike, in one undo step with one send.
        show.replace_all_in_slide(0, "marie", "Anna");
        EXPECT_EQ(show.subtitle(0), "Bonjour Anna");
        EXPECT_EQ(show.get_translation(0), "");
        EXPECT_EQ(show.get_secondary_translation(0), "");
        EXPECT_EQ(show.get_translation_status(0), "empty");
        EXPECT_EQ(show.get_translation_status(0, TranslationSlot::secondary), "empty");
        EXPECT_EQ(show.history().undo_count(), 1U);
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_EQ(output->sends, 1);

        // A zero-length span at offset 5, the end of "Salut", inserts a trailing blank. An
        // original that differs only in trailing blanks keeps its translation.
        show.replace_span(1, 5, 5, " ", false, false);
        EXPECT_EQ(show.subtitle(1), "Salut ");
        EXPECT_EQ(show.get_translation(1), "Hi") << "only blanks at the end changed";
    }

    TEST_F(ShowSearch, ATranslationEditBecomesEditedEvenWhenValidated)
    {
        // The final true aims the replace at the first translation, so the original and the second
        // translation stay as they were.
        show.replace_all_in_slide(0, "marie", "Anna", true);
        EXPECT_EQ(show.get_translation(0), "Hello Anna");
        EXPECT_EQ(show.get_translation_status(0), "edited");
        EXPECT_EQ(show.subtitle(0), "Bonjour Marie");
        EXPECT_EQ(show.get_secondary_translation(0), "Hallo Marie") << "translation 2 is never touched";
        // With true the text goes to slide 1's translation, and all-blank text gives the status
        // empty instead of edited.
        show.set_slide_text(1, "   ", true);
        EXPECT_EQ(show.get_translation_status(1), "empty");
    }

    TEST_F(ShowSearch, PatternErrorsAndLiveLockChangeNothing)
    {
        // A pattern or replacement the matcher rejects leaves no trace: no text change, no undo
        // step and no unsaved flag.
        show.replace_all_in_slide(0, "(", "x", false, { false, false, true });
        show.replace_all_in_slide(0, "marie", R"(\3)");
        EXPECT_EQ(show.subtitle(0), "Bonjour Marie");
        EXPECT_EQ(show.history().undo_count(), 0U);
        EXPECT_FALSE(show.is_unsaved());

        // Under the live lock, the span edit, the whole-text edit and the batch replace are all
        // refused, with no undo step.
        show.set_live_lock(true);
        show.replace_span(0, 0, 7, "Salut");
        show.set_slide_text(0, "x");
        show.replace_occurrences_batch({ { "Marie", "orig", 0, 8, 13, "Bonjour Marie" } }, "Anna");
        EXPECT_EQ(show.subtitle(0), "Bonjour Marie");
        EXPECT_EQ(show.history().undo_count(), 0U);
    }

    TEST_F(ShowSearch, ABatchReplacesEveryFieldAsOneUndoStepAndCountsWhatItDid)
    {
        // Each slide's translation result is listed before its original, to show that list order
        // does not decide what runs first.
        const std::vector<search::Occurrence> results {
            { "Marie", "tr", 3, 8, 13, "Goodbye Marie" },
            { "Marie", "orig", 3, 10, 15, "Au revoir Marie" },
            { "Marie", "tr", 0, 6, 11, "Hello Marie" },
            { "Marie", "orig", 0, 8, 13, "Bonjour Marie" },
            { "", "orig", 2, 0, 0, "" },
        };
        const search::BatchReplaceSummary done = show.replace_occurrences_batch(results, "Anna");
        EXPECT_EQ(show.subtitle(0), "Bonjour Anna");
        EXPECT_EQ(show.subtitle(3), "Au revoir Anna");
        EXPECT_EQ(show.get_translation(0), "") << "the original went first and emptied it before its turn";
        EXPECT_EQ(show.get_translation(3), "");
        EXPECT_EQ(show.subtitle(2), "Marie, viens") << "an occurrence without a word is skipped";
        EXPECT_FALSE(done.refused);
        // Worked count: of 4 results with a word, the 2 originals are replaced, and the 2
        // translation results meet already-emptied fields.
        EXPECT_EQ(done.occurrences, 2U) << "the translations were emptied by their originals first";
        EXPECT_EQ(done.slides, 2U);
        EXPECT_EQ(done.stale_fields, 0U) << "a translation emptied by the batch itself is not out of date";
        EXPECT_EQ(show.history().undo_count(), 1U) << "one step for the whole replace";

        // The single undo step restores all four fields, translations included.
        show.undo();
        EXPECT_EQ(show.subtitle(0), "Bonjour Marie");
        EXPECT_EQ(show.subtitle(3), "Au revoir Marie");
        EXPECT_EQ(show.get_translation(0), "Hello Marie");
        EXPECT_EQ(show.get_translation(3), "Goodbye Marie");
    }

    TEST_F(ShowSearch, ABatchCountsEveryMatchAndLeavesFieldsChangedSinceTheSearchAlone)
    {
        // Finds "marie" in the translations of slides 0, 2 and 3; slide 1's "Hi" has none.
        const std::vector<search::Occurrence> results
            = search::find_occurrences(show.show().records(), { "marie" }, {}, search::SearchScope::translation);
        ASSERT_EQ(results.size(), 3U);
        // Another slide goes in before slide 3 after the search: every later index now names another slide.
        show.goto_index(1);
        // The new slide lands at index 2, so the results for indexes 2 and 3 now name slides whose
        // translation differs from the text recorded at search time. Only slide 0's result still
        // matches.
        show.insert_slide_after("Nouvelle Marie");
        const auto undo_before = show.history().undo_count();
        const search::BatchReplaceSummary done = show.replace_occurrences_batch(results, "Anna");
        EXPECT_EQ(done.occurrences, 1U);
        EXPECT_EQ(done.slides, 1U);
        EXPECT_EQ(done.stale_fields, 2U) << "slides 3 and 4 moved";
        EXPECT_EQ(show.get_translation(0), "Hello Anna");
        EXPECT_EQ(show.get_translation(3), "Marie, come") << "the slide that moved under an old index is untouched";
        EXPECT_EQ(show.get_translation(4), "Goodbye Marie");
        EXPECT_EQ(show.history().undo_count(), undo_before + 1);

        show.set_live_lock(true);
        // A refused batch reports the refusal in its summary instead of changing anything.
        EXPECT_TRUE(show.replace_occurrences_batch(results, "Anna").refused);
    }

    // The search window's edits check that the slide still holds what was found there; a stale index is never
    // bounded to another slide.
    struct FoundEditCase {
        const char* name;
        // Changes the show after the search.
        void (*change)(ShowController&);
        search::FoundEdit expected;
    };

    class ShowFoundEdit : public ShowSearch, public ::testing::WithParamInterface<FoundEditCase> { };

    TEST_P(ShowFoundEdit, EachEditChecksThePlaceFirst)
    {
        // The occurrence records slide 3, the span 10 to 15 and the slide's whole original text as
        // the search saw it.
        const search::Occurrence found { "Marie", "orig", 3, 10, 15, "Au revoir Marie" };
        using Edit = std::function<search::FoundEdit(ShowController&)>;
        const std::pair<const char*, Edit> edits[] = {
            { "replace_found_span", [&found](ShowController& s) { return s.replace_found_span(found, "Anna"); } },
            { "replace_all_in_found_slide",
                [&found](ShowController& s) { return s.replace_all_in_found_slide(found, "Anna"); } },
            { "set_found_slide_text",
                [&found](ShowController& s) { return s.set_found_slide_text(found, "Au revoir Anna"); } },
        };
        for (const auto& [name, edit] : edits) {
            SCOPED_TRACE(name);
            // Clears any lock a previous pass left and reruns SetUp, so each of the three edits
            // starts from the same four slides before the case's change is applied.
            show.set_live_lock(false);
            SetUp();
            GetParam().change(show);
            // A snapshot of every slide's text, compared afterwards to show that a stale or
            // refused edit wrote nothing.
            const std::vector<std::string> before = texts();
            const auto undo_before = show.history().undo_count();
            EXPECT_EQ(edit(show), GetParam().expected);
            if (GetParam().expected == search::FoundEdit::applied) {
                EXPECT_EQ(show.subtitle(3), "Au revoir Anna");
                EXPECT_EQ(show.history().undo_count(), undo_before + 1);
            } else {
                EXPECT_EQ(texts(), before) << "nothing changed";
                EXPECT_EQ(show.history().undo_count(), undo_before);
            }
        }
    }

    // In text_edited the span 10 to 15 still reads "Marie", yet the edit is stale because the
    // slide's whole text no longer equals the recorded one. Deleting slide 0 or slide 3 leaves
    // three slides, so index 3 lies past the end in both cases. The last lambda turns each case's
    // name into the test name.
    INSTANTIATE_TEST_SUITE_P(Table, ShowFoundEdit,
        ::testing::Values(FoundEditCase { "unchanged", [](ShowController&) {}, search::FoundEdit::applied },
            FoundEditCase { "slide_deleted_before",
                [](ShowController& show) {
                    show.goto_index(0);
                    show.delete_current_slide();
                },
                search::FoundEdit::stale },
            FoundEditCase { "index_past_the_end",
                [](ShowController& show) {
                    show.goto_index(3);
                    show.delete_current_slide();
                },
                search::FoundEdit::stale },
            FoundEditCase { "text_edited",
                [](ShowController& show) { show.set_slide_text(3, "Au revoir Marie-Claire"); },
                search::FoundEdit::stale },
            FoundEditCase {
                "live_lock", [](ShowController& show) { show.set_live_lock(true); }, search::FoundEdit::refused }),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vormelle::testing
