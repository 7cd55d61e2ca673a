/*
 * Checks Show, the editable list of slide records. It covers merging a slide into the next one,
 * how pins and the current index follow slides through merge, insert and erase, and bounds on
 * reads and writes. It also covers snapshot independence and clearing a single translation slot.
 * The helpers build a show of slides "s0", "s1", ... and read one translation column in slide
 * order.
 */
#include "core/slides/show.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vormelle {
namespace {

    // Fills `show` with slides "s0", "s1", ... with these translations (missing ones empty).
    void fill(Show& show, std::size_t count, const std::vector<std::string>& first = {},
        const std::vector<std::string>& second = {})
    {
        std::vector<SlideRecord> slides;
        for (std::size_t index = 0; index < count; ++index) {
            SlideRecord slide = new_slide_record("s" + std::to_string(index));
            slide.translation_1 = index < first.size() ? first[index] : std::string();
            slide.translation_2 = index < second.size() ? second[index] : std::string();
            slides.push_back(std::move(slide));
        }
        // Replacing the records also sets the current index to 0.
        show.replace(SlideRecords(slides), 0);
    }

    std::vector<std::string> column(const Show& show, TranslationSlot slot)
    {
        std::vector<std::string> result;
        show.records().for_each(
            [&](std::size_t, const SlideRecord& slide) { result.push_back(slide.translation(slot)); });
        return result;
    }

    struct MergeCase {
        std::string left;
        std::string right;
        std::string merged;
    };

    class MergeTranslation : public ::testing::TestWithParam<MergeCase> { };

    TEST_P(MergeTranslation, JoinsWithOneLineBreak)
    {
        Show show;
        // Slides 1 and 2 carry the case's texts in both slots. The secondary slot has no text for
        // slide 3, so its last cell stays empty after the merge.
        fill(show, 4, { "x", GetParam().left, GetParam().right, "z" }, { "x", GetParam().left, GetParam().right });
        ASSERT_TRUE(show.merge_with_next(1));
        EXPECT_EQ(column(show, TranslationSlot::primary), (std::vector<std::string> { "x", GetParam().merged, "z" }));
        EXPECT_EQ(column(show, TranslationSlot::secondary), (std::vector<std::string> { "x", GetParam().merged, "" }));
    }

    // The two sides are joined with one line break. A trailing newline on the left is not doubled,
    // and an empty side leaves the other text without any break.
    INSTANTIATE_TEST_SUITE_P(Table, MergeTranslation,
        ::testing::Values(MergeCase { "Bonjour", "Salut", "Bonjour\nSalut" },
            MergeCase { "Bonjour\n", "Salut", "Bonjour\nSalut" }, MergeCase { "", "Salut", "Salut" },
            MergeCase { "Bonjour", "", "Bonjour" }, MergeCase { "", "", "" }));

    TEST(Show, MergeOfTheLastSlideChangesNothing)
    {
        Show show;
        fill(show, 2, { "a", "b" });
        // Slide 1 is the last of two, and 7 is out of range. Both merges return false and change
        // nothing.
        EXPECT_FALSE(show.merge_with_next(1));
        EXPECT_FALSE(show.merge_with_next(7));
        EXPECT_EQ(column(show, TranslationSlot::primary), (std::vector<std::string> { "a", "b" }));
        EXPECT_TRUE(show.merge_with_next(0));
        EXPECT_EQ(column(show, TranslationSlot::primary), std::vector<std::string> { "a\nb" });
    }

    TEST(Show, MergeKeepsTheFirstSlidesPinAndDropsTheSecondsOne)
    {
        Show show;
        fill(show, 4);
        // Pins on slides 1 and 3. Merging 0 with 1 removes slide 1 and its pin, and slide 3 moves
        // down to 2.
        show.toggle_pin(1);
        show.toggle_pin(3);
        ASSERT_TRUE(show.merge_with_next(0));
        EXPECT_EQ(show.pins(), std::vector<int> { 2 }) << "the pin of the merged-in slide goes with it";
        // With three slides and the current index at 2, merging 1 with 2 leaves two slides and
        // drops the pin of slide 2.
        show.set_current_index(2);
        ASSERT_TRUE(show.merge_with_next(1));
        EXPECT_EQ(show.pins(), std::vector<int> {});
        EXPECT_EQ(show.current_index(), 1U) << "the index stays inside the shorter show";
    }

    TEST(Show, OutOfRangeReadsAndWrites)
    {
        Show show;
        fill(show, 2, { "a", "b" }, { "c", "d" });
        // Negative and past-the-end indexes read as empty text, and writes to them return false.
        EXPECT_EQ(show.translation(-1), "");
        EXPECT_EQ(show.translation(2), "");
        EXPECT_EQ(show.translation(1, TranslationSlot::secondary), "d");
        EXPECT_FALSE(show.set_translation(2, TranslationSlot::primary, "x"));
        EXPECT_FALSE(show.set_translation(-1, TranslationSlot::secondary, "x"));
        EXPECT_FALSE(show.toggle_pin(5).has_value());
        EXPECT_EQ(column(show, TranslationSlot::primary), (std::vector<std::string> { "a", "b" }));
        EXPECT_TRUE(show.set_translation(1, TranslationSlot::primary, "B"));
        EXPECT_EQ(show.translation(1), "B");
        EXPECT_EQ(show.text(9), "");
        EXPECT_EQ(show.status(9), TranslationStatus::empty);
    }

    TEST(Show, SlidesMoveAsAWholeOnInsertAndErase)
    {
        Show show;
        fill(show, 3, { "a", "b", "c" }, { "1", "2", "3" });
        show.toggle_pin(1);
        show.set_comment(1, "note");
        // Inserting at 1 moves the pinned, commented slide to 2. Inserting at 99, past the end,
        // appends.
        show.insert(1, new_slide_record("new"));
        show.insert(99, new_slide_record("last"));
        EXPECT_EQ(column(show, TranslationSlot::primary), (std::vector<std::string> { "a", "", "b", "c", "" }));
        EXPECT_EQ(show.pins(), std::vector<int> { 2 });
        EXPECT_EQ(show.comment(2), "note");
        EXPECT_EQ(show.text(4), "last");
        show.set_current_index(4);
        // Erasing slide 2, which lies before the current slide 4, moves the current index down to
        // 3.
        show.erase(2);
        EXPECT_EQ(column(show, TranslationSlot::secondary), (std::vector<std::string> { "1", "", "3", "" }));
        EXPECT_TRUE(show.pins().empty()) << "the pin went with its slide";
        EXPECT_EQ(show.current_index(), 3U);
        // Erasing an index outside the show changes nothing.
        show.erase(17);
        EXPECT_EQ(show.size(), 4U);
    }

    TEST(Show, SnapshotsAreIndependentCopies)
    {
        Show show;
        fill(show, 2, { "a", "b" });
        const ShowSnapshot kept = show.snapshot("original");
        show.set_translation(0, TranslationSlot::primary, "changed");
        EXPECT_EQ(kept.slides[0].translation_1, "a");
        // Replacing with the kept slides restores the old text.
        show.replace(kept.slides, kept.index);
        EXPECT_EQ(show.translation(0), "a");
    }

    TEST(Show, ClearingTouchesOnlyTheChosenTranslation)
    {
        Show show;
        fill(show, 3, { "a", "", "c" }, { "x", "y", "" });
        // Statuses are set on the primary slot only. Slide 1 gets a status although its primary
        // text is empty.
        show.set_status(0, TranslationSlot::primary, TranslationStatus::locked);
        show.set_status(1, TranslationSlot::primary, TranslationStatus::machine);
        show.clear_translations(TranslationSlot::primary);
        EXPECT_EQ(column(show, TranslationSlot::primary), (std::vector<std::string> { "", "", "" }));
        EXPECT_EQ(show.status(0), TranslationStatus::empty);
        EXPECT_EQ(show.status(1), TranslationStatus::empty) << "a status without text is cleared too";
        EXPECT_EQ(column(show, TranslationSlot::secondary), (std::vector<std::string> { "x", "y", "" }));
    }

} // namespace
} // namespace vormelle
