/*
 * Tests how a show's slides carry over when the source text is revised. align_slides matches old
 * texts to new ones, and revise_slides builds the new SlideRecords from that alignment.
 * cut_translation splits a translation between the parts of a split slide. revision_summary,
 * revision_rows and revision_csv report the changes.
 */
#include "core/revision/revised_slides.h"
#include "core/revision/revision_report.h"
#include "core/text/csv.h"

#include <gtest/gtest.h>

namespace vormelle::revision {
namespace {

    // Builds a slide with a validated first translation; the second is locked when given and empty
    // otherwise, so tests can see how each status is revised.
    SlideRecord translated(std::string text, std::string t1, std::string t2 = {})
    {
        SlideRecord slide = new_slide_record(std::move(text));
        slide.translation_1 = std::move(t1);
        slide.status_1 = TranslationStatus::validated;
        slide.translation_2 = std::move(t2);
        slide.status_2 = slide.translation_2.empty() ? TranslationStatus::empty : TranslationStatus::locked;
        return slide;
    }

    SlideRecords show_of(std::vector<SlideRecord> slides) { return SlideRecords(slides); }

    std::vector<std::string> texts_of(const SlideRecords& slides)
    {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < slides.size(); ++i) {
            texts.push_back(slides[i].text);
        }
        return texts;
    }

    // The alignment is computed from the current texts before revise_slides uses it.
    SlideRecords revised(const SlideRecords& current, const std::vector<std::string>& new_texts)
    {
        return revise_slides(current, new_texts, align_slides(texts_of(current), new_texts));
    }

    TEST(RevisedSlides, KeptMovedAndChangedSlidesCarryEverything)
    {
        SlideRecord kept
            = translated("OLIVIA: Where is the letter you spoke of?", "OLIVIA : Où est la lettre ?", "Wo?");
        kept.pinned = true;
        kept.font_offset = -12;
        kept.comment = "cue 41";
        const SlideRecord changed = translated("MARIA: Here, madam, sealed with your own hand.", "MARIA : La voici.");
        const SlideRecord gone = translated("OLIVIA: Read it to me.", "OLIVIA : Lisez-la.");
        const auto current = show_of({ kept, changed, gone });

        // The first new text differs only in letter case, the second changes one word, and the
        // third replaces the removed slide.
        const auto result = revised(current,
            { "olivia: where is the letter you spoke of?", "MARIA: Here, madam, sealed with thine own hand.",
                "FESTE: Hey, Robin!" });
        ASSERT_EQ(result.size(), 3u);

        // A kept slide keeps its id, pin, font offset, comment, translations and statuses but
        // takes the new text.
        EXPECT_EQ(result[0].id, kept.id);
        EXPECT_EQ(result[0].text, "olivia: where is the letter you spoke of?");
        EXPECT_EQ(result[0].translation_1, kept.translation_1);
        EXPECT_EQ(result[0].status_1, TranslationStatus::validated);
        EXPECT_EQ(result[0].status_2, TranslationStatus::locked);
        EXPECT_TRUE(result[0].pinned);
        EXPECT_EQ(result[0].font_offset, -12);
        EXPECT_EQ(result[0].comment, "cue 41");

        EXPECT_EQ(result[1].id, changed.id);
        EXPECT_EQ(result[1].translation_1, "MARIA : La voici.");
        // The changed source demotes a validated translation to to_review, while an empty second
        // translation stays empty.
        EXPECT_EQ(result[1].status_1, TranslationStatus::to_review);
        EXPECT_EQ(result[1].status_2, TranslationStatus::empty); // nothing there to review

        // The added slide gets a fresh id and no translation.
        EXPECT_NE(result[2].id, gone.id);
        EXPECT_EQ(result[2].translation_1, "");
        EXPECT_EQ(result[2].status_1, TranslationStatus::empty);
    }

    TEST(RevisedSlides, ASplitSpeechCutsItsTranslationWhereASentenceEnds)
    {
        SlideRecord speech = translated("MARIA: Here, madam, sealed with your own hand. And the seal is whole.",
            "MARIA : La voici, madame. Et le sceau est intact.");
        speech.pinned = true;
        const auto result = revised(
            show_of({ speech }), { "MARIA: Here, madam, sealed with your own hand.", "And the seal is whole." });
        ASSERT_EQ(result.size(), 2u);
        // The first part keeps the id and the pin; the second part is a new slide, unpinned.
        EXPECT_EQ(result[0].id, speech.id);
        EXPECT_TRUE(result[0].pinned);
        EXPECT_FALSE(result[1].pinned);
        // The translation is cut after its first sentence, and both halves need review.
        EXPECT_EQ(result[0].translation_1, "MARIA : La voici, madame.");
        EXPECT_EQ(result[1].translation_1, "Et le sceau est intact.");
        EXPECT_EQ(result[0].status_1, TranslationStatus::to_review);
        EXPECT_EQ(result[1].status_1, TranslationStatus::to_review);
    }

    TEST(RevisedSlides, MergedSlidesJoinTheirTranslations)
    {
        const auto first = translated("MARIA: Here, madam,", "MARIA : La voici,");
        const auto second = translated("sealed with your own hand.", "scellée de votre main.");
        const auto result = revised(show_of({ first, second }), { "MARIA: Here, madam, sealed with your own hand." });
        ASSERT_EQ(result.size(), 1u);
        // The merged slide keeps the first slide's id and joins the translations with a newline.
        EXPECT_EQ(result[0].id, first.id);
        EXPECT_EQ(result[0].translation_1, "MARIA : La voici,\nscellée de votre main.");
        EXPECT_EQ(result[0].status_1, TranslationStatus::to_review);
    }

    TEST(RevisedSlides, CuttingATranslation)
    {
        struct Case {
            const char* translation;
            double fraction;
            const char* head;
            const char* tail;
        };
        // Cuts fall at a sentence end or newline nearest the fraction: 0.3 cuts after "One." and
        // 0.7 after "Two.". Text with no such place stays whole in the head, and an ellipsis stays
        // with the head.
        const std::vector<Case> cases {
            { "One. Two. Three.", 0.3, "One.", "Two. Three." },
            { "One. Two. Three.", 0.7, "One. Two.", "Three." },
            { "A line\nanother line", 0.5, "A line", "another line" },
            { "no place to cut here", 0.5, "no place to cut here", "" },
            { "", 0.5, "", "" },
            { "Wait... what?", 0.5, "Wait...", "what?" },
        };
        for (const auto& c : cases) {
            const auto [head, tail] = cut_translation(c.translation, c.fraction);
            EXPECT_EQ(head, c.head) << c.translation;
            EXPECT_EQ(tail, c.tail) << c.translation;
        }
    }

    TEST(RevisionReport, RowsSummaryAndSpreadsheet)
    {
        const std::vector<std::string> old_texts { "A one two three", "B gone for good", "C x y z" };
        const std::vector<std::string> new_texts { "A one two three", "C x y z", "D, new" };
        const auto alignment = align_slides(old_texts, new_texts);
        // C moves from third to second only because B was removed, and it still counts as kept,
        // not moved.
        EXPECT_EQ(revision_summary(alignment), "Kept 2, changed 0, moved 0, split 0, merged 0, added 1, removed 1");
        const auto rows = revision_rows(old_texts, new_texts, alignment);
        // Parsing the CSV back checks that "D, new", which holds a comma, survives as one field.
        const auto records = csv::parse(revision_csv(rows));
        // Rows follow the old order, with additions placed after the slide they follow. Slide
        // numbers start at 1, and the side a row lacks is left empty.
        const std::vector<csv::Record> expected {
            { "change", "old_slide", "new_slide", "old_text", "new_text" },
            { "kept", "1", "1", "A one two three", "A one two three" },
            { "removed", "2", "", "B gone for good", "" },
            { "kept", "3", "2", "C x y z", "C x y z" },
            { "added", "", "3", "", "D, new" },
        };
        EXPECT_EQ(records, expected);
    }

} // namespace
} // namespace vormelle::revision
