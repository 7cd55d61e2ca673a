#include "show_fixture.h"

namespace vormelle::testing {
namespace {

    class ShowSearch : public ShowFixture {
    protected:
        void SetUp() override
        {
            load({ "Bonjour Marie", "Salut", "Marie, viens", "Au revoir Marie" });
            set_translations({ "Hello Marie", "Hi", "Marie, come", "Goodbye Marie" });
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
        show.replace_all_in_slide(0, "marie", "Anna");
        EXPECT_EQ(show.subtitle(0), "Bonjour Anna");
        EXPECT_EQ(show.get_translation(0), "");
        EXPECT_EQ(show.get_secondary_translation(0), "");
        EXPECT_EQ(show.get_translation_status(0), "empty");
        EXPECT_EQ(show.get_translation_status(0, TranslationSlot::secondary), "empty");
        EXPECT_EQ(show.history().undo_count(), 1U);
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_EQ(output->sends, 1);

        show.replace_span(1, 5, 5, " ", false, false);
        EXPECT_EQ(show.subtitle(1), "Salut ");
        EXPECT_EQ(show.get_translation(1), "Hi") << "only blanks at the end changed";
    }

    TEST_F(ShowSearch, ATranslationEditBecomesEditedEvenWhenValidated)
    {
        show.replace_all_in_slide(0, "marie", "Anna", true);
        EXPECT_EQ(show.get_translation(0), "Hello Anna");
        EXPECT_EQ(show.get_translation_status(0), "edited");
        EXPECT_EQ(show.subtitle(0), "Bonjour Marie");
        EXPECT_EQ(show.get_secondary_translation(0), "Hallo Marie") << "translation 2 is never touched";
        show.set_slide_text(1, "   ", true);
        EXPECT_EQ(show.get_translation_status(1), "empty");
    }

    TEST_F(ShowSearch, PatternErrorsAndLiveLockChangeNothing)
    {
        show.replace_all_in_slide(0, "(", "x", false, { false, false, true });
        show.replace_all_in_slide(0, "marie", R"(\3)");
        EXPECT_EQ(show.subtitle(0), "Bonjour Marie");
        EXPECT_EQ(show.history().undo_count(), 0U);
        EXPECT_FALSE(show.is_unsaved());

        show.set_live_lock(true);
        show.replace_span(0, 0, 7, "Salut");
        show.set_slide_text(0, "x");
        show.replace_occurrences_batch({ { "Marie", "orig", 0, 8, 13, "Bonjour Marie" } }, "Anna");
        EXPECT_EQ(show.subtitle(0), "Bonjour Marie");
        EXPECT_EQ(show.history().undo_count(), 0U);
    }

    TEST_F(ShowSearch, ABatchRunsSlideBySlideAndFieldByFieldAndUndoesOneAtATime)
    {
        const std::vector<search::Occurrence> results {
            { "Marie", "tr", 3, 8, 13, "Goodbye Marie" },
            { "Marie", "orig", 3, 10, 15, "Au revoir Marie" },
            { "Marie", "tr", 0, 6, 11, "Hello Marie" },
            { "Marie", "orig", 0, 8, 13, "Bonjour Marie" },
            { "", "orig", 2, 0, 0, "" },
        };
        show.replace_occurrences_batch(results, "Anna");
        EXPECT_EQ(show.subtitle(0), "Bonjour Anna");
        EXPECT_EQ(show.subtitle(3), "Au revoir Anna");
        EXPECT_EQ(show.get_translation(0), "") << "the original went first and emptied it before its turn";
        EXPECT_EQ(show.get_translation(3), "");
        EXPECT_EQ(show.subtitle(2), "Marie, viens") << "an occurrence without a word is skipped";
        EXPECT_EQ(show.history().undo_count(), 5U) << "the batch, then one step per slide field";

        show.undo();
        EXPECT_EQ(show.subtitle(3), "Au revoir Anna") << "the last step was slide 3's translation";
        show.undo();
        EXPECT_EQ(show.subtitle(3), "Au revoir Marie");
        EXPECT_EQ(show.get_translation(3), "Goodbye Marie");
        EXPECT_EQ(show.subtitle(0), "Bonjour Anna") << "slide 0 came before slide 3";
        show.undo();
        show.undo();
        EXPECT_EQ(show.subtitle(0), "Bonjour Marie");
        EXPECT_EQ(show.get_translation(0), "Hello Marie");
    }

} // namespace
} // namespace vormelle::testing
