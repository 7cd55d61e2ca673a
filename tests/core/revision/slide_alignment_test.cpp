/*
 * Checks align_slides, which relates each slide of a new revision to old slides and reports what
 * happened to it, and text_similarity with its changed_slide_similarity cut-off. describe flattens
 * a whole alignment into one string, so each table row states the complete expected result and a
 * mismatch shows every slide at once. The cases cover slides that are kept, cut, added, reworded,
 * split, merged and moved, plus an empty side. One test checks that identical short replies keep
 * their own positions after a cut, and the last one checks on which side of the cut-off some pairs
 * of lines fall.
 */
#include "core/revision/slide_alignment.h"
#include "core/revision/text_similarity.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vormelle::revision {
namespace {

    std::string describe(const SlideAlignment& alignment)
    {
        // Indexed by the integer value of SlideFate, so the names must follow the enum's order and
        // count.
        static const char* names[] = { "kept", "moved", "changed", "split", "merged", "added" };
        std::ostringstream out;
        // Each new slide becomes its fate followed by the old indices it came from, then " | ".
        // Removed old indices come last. For example, "kept 0 | added | removed 1" means new slide
        // 0 is old 0, new slide 1 is new, and old slide 1 was dropped.
        for (const auto& slide : alignment.new_slides) {
            out << names[static_cast<int>(slide.fate)];
            for (const auto old : slide.old_slides) {
                out << ' ' << old;
            }
            out << " | ";
        }
        out << "removed";
        for (const auto old : alignment.removed_slides) {
            out << ' ' << old;
        }
        return out.str();
    }

    TEST(SlideAlignment, RevisionsOfAScene)
    {
        // Five distinct lines that many cases reuse, so each case differs from the scene only by
        // the edit it names.
        const std::vector<std::string> scene { "OLIVIA: Where is the letter you spoke of?",
            "MARIA: Here, madam, sealed with your own hand.", "OLIVIA: Read it to me.",
            "MARIA: I cannot read, madam, the light is too low.", "OLIVIA: Then bring a candle, and be quick." };
        struct Case {
            const char* name;
            std::vector<std::string> old_texts;
            std::vector<std::string> new_texts;
            std::string expected;
        };
        // Every index in the expected strings is an old-slide position. A split repeats its source
        // index on each piece, and a merge lists all its sources on one slide. When C, D and E
        // jump ahead, the longer run C to F stays kept and A, "Yes." and B become moved. "Yes." is
        // recognised elsewhere only beside its moved neighbours; alone at a new place it counts as
        // removed and added.
        const std::vector<Case> cases {
            { "unchanged", scene, scene, "kept 0 | kept 1 | kept 2 | kept 3 | kept 4 | removed" },
            { "case and spacing are no change", { "OLIVIA: Read it  to me." }, { "olivia: read it\nto me." },
                "kept 0 | removed" },
            { "a line cut", scene, { scene[0], scene[1], scene[3], scene[4] },
                "kept 0 | kept 1 | kept 3 | kept 4 | removed 2" },
            { "a line added", { scene[0], scene[1], scene[4] },
                { scene[0], scene[1], "FESTE: A song, a song!", scene[4] },
                "kept 0 | kept 1 | added | kept 2 | removed" },
            { "a word reworded", scene,
                { scene[0], "MARIA: Here, madam, sealed with thine own hand.", scene[2], scene[3], scene[4] },
                "kept 0 | changed 1 | kept 2 | kept 3 | kept 4 | removed" },
            { "punctuation only", { "Is it you", "Go." }, { "Is it you?", "Go." }, "changed 0 | kept 1 | removed" },
            { "a line rewritten beyond recognition", { scene[0], scene[2], scene[4] },
                { scene[0], "FESTE: Nothing of the sort shall happen here.", scene[4] },
                "kept 0 | added | kept 2 | removed 1" },
            { "a speech cut once more",
                { scene[0], "MARIA: Here, madam, sealed with your own hand, and the seal is whole.", scene[4] },
                { scene[0], "MARIA: Here, madam, sealed with your own hand,", "and the seal is whole.", scene[4] },
                "kept 0 | split 1 | split 1 | kept 2 | removed" },
            { "two slides become one", { scene[0], "MARIA: Here, madam,", "sealed with your own hand.", scene[4] },
                { scene[0], "MARIA: Here, madam, sealed with your own hand.", scene[4] },
                "kept 0 | merged 1 2 | kept 3 | removed" },
            { "a scene moved, its short reply with it",
                { "A one two three", "Yes.", "B one two three", "C x", "D y", "E z", "F w" },
                { "C x", "D y", "E z", "A one two three", "Yes.", "B one two three", "F w" },
                "kept 3 | kept 4 | kept 5 | moved 0 | moved 1 | moved 2 | kept 6 | removed" },
            { "a scene moved and reworded on the way",
                { "A one two three", "B four five six seven", "C x", "D y", "E z", "F w" },
                { "C x", "D y", "E z", "A one two three", "B four five six eight", "F w" },
                "kept 2 | kept 3 | kept 4 | moved 0 | changed 1 | kept 5 | removed" },
            { "a short reply alone is not recognised elsewhere",
                { "Yes.", "A long line number one here.", "B long line number two here." },
                { "A long line number one here.", "B long line number two here.", "Yes." },
                "kept 1 | kept 2 | added | removed 0" },
            { "empty revision", scene, {}, "removed 0 1 2 3 4" },
            { "empty show", {}, { "A", "B" }, "added | added | removed" },
        };
        // The case name is added to the failure message so a mismatch names its edit.
        for (const auto& c : cases) {
            EXPECT_EQ(describe(align_slides(c.old_texts, c.new_texts)), c.expected) << c.name;
        }
    }

    TEST(SlideAlignment, RepeatedRepliesKeepTheirOwnPlaces)
    {
        // "Yes." in many places: a cut in the middle must not shift the translations of the replies after it.
        std::vector<std::string> old_texts;
        // Forty slides: twenty distinct long lines, each followed by the same "Yes.", so only the
        // long neighbours tell the replies apart.
        for (int i = 0; i < 20; ++i) {
            old_texts.push_back("Line " + std::to_string(i) + " of the long scene.");
            old_texts.push_back("Yes.");
        }
        std::vector<std::string> new_texts = old_texts;
        // Removes old slides 10 and 11, one long line and its reply, from the middle.
        new_texts.erase(new_texts.begin() + 10, new_texts.begin() + 12);
        const auto alignment = align_slides(old_texts, new_texts);
        ASSERT_EQ(alignment.new_slides.size(), new_texts.size());
        for (std::size_t n = 0; n < new_texts.size(); ++n) {
            // Before the cut, indices match. From new slide 10 on, each maps two further along;
            // for example, new 10 maps to old 12 and new 37 to old 39.
            const std::size_t expected_old = n < 10 ? n : n + 2;
            ASSERT_EQ(alignment.new_slides[n].fate, SlideFate::kept) << n;
            // Only the first old index of each kept slide is compared.
            EXPECT_EQ(alignment.new_slides[n].old_slides.front(), expected_old) << n;
        }
        EXPECT_EQ(alignment.removed_slides, (std::vector<std::size_t> { 10, 11 }));
    }

    TEST(SlideAlignment, SimilarityThreshold)
    {
        struct Case {
            const char* old_text;
            const char* new_text;
            bool changed;
        };
        // Only the side of changed_slide_similarity is checked, not exact scores. A change of
        // final punctuation alone stays at or above the cut-off, while "Yes."/"No." and two
        // unrelated sentences fall below it.
        const std::vector<Case> cases {
            { "Come here", "Go here", true }, // one word of two: 0.5
            { "I love you", "I adore you", true },
            { "Yes.", "No.", false },
            { "The king is dead", "Long live the queen", false },
            { "What have we here?", "What have we here!", true },
        };
        for (const auto& c : cases) {
            EXPECT_EQ(text_similarity(c.old_text, c.new_text) >= changed_slide_similarity, c.changed)
                << c.old_text << " / " << c.new_text;
        }
        // Texts made only of punctuation still compare: identical ones score exactly 1.0 and
        // different ones 0.0.
        EXPECT_EQ(text_similarity("...", "..."), 1.0);
        EXPECT_EQ(text_similarity("...", "—"), 0.0);
    }

} // namespace
} // namespace vormelle::revision
