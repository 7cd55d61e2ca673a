/*
 * Tests TranslationStore, which keeps two parallel lists of strings: translations and secondary
 * translations. Most edits act on both lists, but each list is touched only at indexes it actually
 * has. Out-of-range or negative indexes leave the lists unchanged, and out-of-range reads return
 * an empty string. The tests also cover merging neighbouring entries, inserting, deleting and
 * aligning to a count, copying the lists for snapshots and restoring them, and a cancel flag that
 * is raised and cleared.
 */
#include "translation/translation_store.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    // Replaces both lists in one step.
    void fill(TranslationStore& store, const std::vector<std::string>& first, const std::vector<std::string>& second)
    {
        store.set_all_translations(first);
        store.set_all_secondary_translations(second);
    }

    struct MergeCase {
        std::string left;
        std::string right;
        std::string merged;
    };

    class MergeTranslation : public ::testing::TestWithParam<MergeCase> { };

    // Element 1 is joined with element 2 by one line break: a trailing break on the left is not
    // doubled, and an empty side yields the other side alone. The secondary list has only three
    // entries, so index 2 exists there and is merged too.
    TEST_P(MergeTranslation, JoinsWithOneLineBreak)
    {
        TranslationStore store;
        store.set_all_translations({ "x", GetParam().left, GetParam().right, "z" });
        store.set_all_secondary_translations({ "x", GetParam().left, GetParam().right });
        store.merge_translation(1);
        EXPECT_EQ(store.get_all_translations(), (std::vector<std::string> { "x", GetParam().merged, "z" }));
        EXPECT_EQ(store.get_all_secondary_translations(), (std::vector<std::string> { "x", GetParam().merged }));
    }

    INSTANTIATE_TEST_SUITE_P(Table, MergeTranslation,
        ::testing::Values(MergeCase { "Bonjour", "Salut", "Bonjour\nSalut" },
            MergeCase { "Bonjour\n", "Salut", "Bonjour\nSalut" }, MergeCase { "", "Salut", "Salut" },
            MergeCase { "Bonjour", "", "Bonjour" }, MergeCase { "", "", "" }));

    // In a two-element list, merging 1 (the last), -1 or 7 does nothing. Merging 0 joins "a" and
    // "b" but leaves the one-element secondary list alone.
    TEST(TranslationStore, MergeOfTheLastIndexChangesNothing)
    {
        TranslationStore store;
        fill(store, { "a", "b" }, { "c" });
        store.merge_translation(1);
        store.merge_translation(-1);
        store.merge_translation(7);
        EXPECT_EQ(store.get_all_translations(), (std::vector<std::string> { "a", "b" }));
        store.merge_translation(0);
        EXPECT_EQ(store.get_all_translations(), std::vector<std::string> { "a\nb" });
        EXPECT_EQ(store.get_all_secondary_translations(), std::vector<std::string> { "c" }) << "no element 1 there";
    }

    TEST(TranslationStore, OutOfRangeReadsAndWrites)
    {
        TranslationStore store;
        fill(store, { "a", "b" }, { "c", "d" });
        EXPECT_EQ(store.get_translation(-1), "");
        EXPECT_EQ(store.get_translation(2), "");
        EXPECT_EQ(store.get_secondary_translation(1), "d");
        store.set_translation(2, "x");
        store.set_secondary_translation(-1, "x");
        EXPECT_EQ(store.get_all_translations(), (std::vector<std::string> { "a", "b" }));
        store.set_translation(1, "B");
        EXPECT_EQ(store.get_translation(1), "B");
    }

    // align_to_count(3) cuts the first list from 5 to 3 and pads the secondary list from 1 to 3
    // with empties. add_empty_translation grows both lists (secondary 3→5), while
    // insert_translation grows only the first, which is why "last" inserted at 99 lands at
    // secondary index 5. A negative count empties the lists.
    TEST(TranslationStore, InsertDeleteAndAlign)
    {
        TranslationStore store;
        fill(store, { "a", "b", "c", "d", "e" }, { "1" });
        store.align_to_count(3);
        EXPECT_EQ(store.get_all_translations(), (std::vector<std::string> { "a", "b", "c" }));
        EXPECT_EQ(store.get_all_secondary_translations(), (std::vector<std::string> { "1", "", "" }));
        store.add_empty_translation(1);
        store.add_empty_translation(99);
        EXPECT_EQ(store.get_all_translations(), (std::vector<std::string> { "a", "", "b", "c", "" }));
        store.insert_translation(0, "first");
        store.insert_secondary_translation(99, "last");
        EXPECT_EQ(store.get_translation(0), "first");
        EXPECT_EQ(store.get_secondary_translation(5), "last");
        store.delete_translation(5);
        EXPECT_EQ(store.translation_count(), 5U);
        EXPECT_EQ(store.secondary_translation_count(), 5U);
        store.insert_translation(0, "extra");
        store.delete_translation(5);
        EXPECT_EQ(store.translation_count(), 5U);
        EXPECT_EQ(store.secondary_translation_count(), 5U) << "index 5 exists only in the first list";
        store.align_to_count(-4);
        EXPECT_EQ(store.translation_count(), 0U);
        store.init_translations_from_subtitles(3);
        EXPECT_EQ(store.get_all_secondary_translations(), (std::vector<std::string> { "", "", "" }));
    }

    // translation_list returns a copy, so a later set_translation leaves the kept list as it was,
    // and set_translation_lists can restore it.
    TEST(TranslationStore, ListsForSnapshotsAreIndependentCopies)
    {
        TranslationStore store;
        fill(store, { "a", "b" }, { "c", "d" });
        const auto kept = store.translation_list();
        store.set_translation(0, "changed");
        EXPECT_EQ(kept[0], "a");
        store.set_translation_lists(kept, store.secondary_translation_list());
        EXPECT_EQ(store.get_translation(0), "a");
    }

    TEST(TranslationStore, CancelFlag)
    {
        TranslationStore store;
        EXPECT_FALSE(store.is_cancelled());
        store.cancel_translation();
        EXPECT_TRUE(store.is_cancelled());
        store.clear_cancel();
        EXPECT_FALSE(store.is_cancelled());
    }

} // namespace
} // namespace vormelle
