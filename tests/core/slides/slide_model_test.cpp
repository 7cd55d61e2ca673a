/*
 * Pins the slide model's text rules with table-driven cases: how raw slide text is classified as
 * black, comment, sound, stage direction or normal; how bracketed cue lines are rewritten into '#'
 * marker form; how labels and projection text are derived; and which slides need translation.
 * Further tests cover enum string round trips, the shape of generated slide ids and the defaults
 * of a new Slide. They also cover conversion between slides and the parallel legacy lists in both
 * directions, including how short lists, blank ids and unknown stored values are filled in.
 */
#include "core/slides/slide_model.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <set>

namespace vormelle {
namespace {

    // One row of the classification table: the raw slide text and the kind it must be given.
    struct ClassificationCase {
        std::string text;
        SlideType expected;
    };

    // The three INSTANTIATE_TEST_SUITE_P blocks below feed their rows into this one test body.
    class ClassifySlideText : public ::testing::TestWithParam<ClassificationCase> { };

    TEST_P(ClassifySlideText, GivesTheKind)
    {
        // Comparing the to_string forms makes a failure print kind names instead of raw enum
        // values, and the streamed text shows which row failed.
        EXPECT_EQ(to_string(classify_slide_text(GetParam().text)), to_string(GetParam().expected))
            << "text: \"" << GetParam().text << "\"";
    }

    // Black markers are blank text, a lone '#', '...', '///' and the noir/black words in any case,
    // with or without '#' or brackets. The edges are exact. '////' is plain text. '#noir total' is
    // a comment while '# Noir total' stays black, and a word after '[Black]' or '[ ]' turns it
    // into a comment. Wide spaces around a marker are trimmed, but '**' around '...' keeps it
    // normal.
    INSTANTIATE_TEST_SUITE_P(Markers, ClassifySlideText,
        ::testing::Values(ClassificationCase { "", SlideType::black },
            ClassificationCase { "   \t\n ", SlideType::black }, ClassificationCase { "#", SlideType::black },
            ClassificationCase { "...", SlideType::black }, ClassificationCase { "\u2026", SlideType::black },
            ClassificationCase { "///", SlideType::black },
            ClassificationCase { "\u00e2\u20ac\u00a6", SlideType::black },
            ClassificationCase { "////", SlideType::normal }, ClassificationCase { "#noir", SlideType::black },
            ClassificationCase { "#NOIR", SlideType::black }, ClassificationCase { "# Noir total", SlideType::black },
            ClassificationCase { "#noir total", SlideType::comment }, ClassificationCase { "#black", SlideType::black },
            ClassificationCase { "# BLACK", SlideType::black }, ClassificationCase { "#blackout", SlideType::black },
            ClassificationCase { "# black out", SlideType::comment }, ClassificationCase { "[noir]", SlideType::black },
            ClassificationCase { "[BLACK]", SlideType::black },
            ClassificationCase { "[Black] fade", SlideType::comment },
            ClassificationCase { "  ...  ", SlideType::black },
            ClassificationCase { "\u3000#\u3000", SlideType::black },
            ClassificationCase { "**...**", SlideType::normal }, ClassificationCase { "[ ]", SlideType::black },
            ClassificationCase { "[ ] x", SlideType::comment }));

    // Cue words must stand alone. 'SON', 'Sound' and 'Son:' give sound, but 'SONNERIE' and
    // 'SONORE' only give comment. 'SILENCE', 'Didascalie' and 'transition' give a stage direction
    // even inside '**' emphasis. Any other '#' line, '##' included, is a comment.
    INSTANTIATE_TEST_SUITE_P(Cues, ClassifySlideText,
        ::testing::Values(ClassificationCase { "[SON 3] Tonnerre", SlideType::sound },
            ClassificationCase { "#Sound cue 4", SlideType::sound },
            ClassificationCase { "# SONNERIE", SlideType::comment },
            ClassificationCase { "# Son: pluie", SlideType::sound },
            ClassificationCase { "[Son  lointain] Orage", SlideType::sound },
            ClassificationCase { "# SONORE", SlideType::comment },
            ClassificationCase { "**[SILENCE]**", SlideType::didascalie },
            ClassificationCase { "# Didascalie: il sort", SlideType::didascalie },
            ClassificationCase { "[transition]", SlideType::didascalie },
            ClassificationCase { "# SILENCE 2", SlideType::didascalie },
            ClassificationCase { "# Régie: appeler", SlideType::comment },
            ClassificationCase { "# note", SlideType::comment }, ClassificationCase { "##", SlideType::comment }));

    // Text stays normal when the bracket holds 'Régie', when the cue text sits on the next line,
    // when the bracket is never closed, when 'Noir' appears without '#' or brackets, or when the
    // bytes are ill-formed.
    INSTANTIATE_TEST_SUITE_P(Dialogue, ClassifySlideText,
        ::testing::Values(ClassificationCase { "Bonjour", SlideType::normal },
            ClassificationCase { "*Bonjour*", SlideType::normal },
            ClassificationCase { "[Régie] note", SlideType::normal },
            ClassificationCase { "[SON]\nOrage", SlideType::normal },
            ClassificationCase { "HAMLET: Être ou ne pas être", SlideType::normal },
            ClassificationCase { "Noir", SlideType::normal }, ClassificationCase { "[ SON", SlideType::normal },
            ClassificationCase { "\xff\xfe broken", SlideType::normal }));

    // Input and expected output, shared by every string-rewriting table below.
    struct RewriteCase {
        std::string input;
        std::string expected;
    };

    class NormalizeMarkerLine : public ::testing::TestWithParam<RewriteCase> { };

    TEST_P(NormalizeMarkerLine, RewritesBracketCues)
    {
        EXPECT_EQ(normalize_script_marker_line(GetParam().input), GetParam().expected);
    }

    // A bracketed label at the start of a one-line text becomes '# LABEL', upper-cased with inner
    // space runs collapsed, and trailing text follows after ': ' trimmed. For example, '  [SON 3]
    // Tonnerre  ' gives '# SON 3: Tonnerre'. Outer '**' is peeled first, and only the first ']'
    // closes the label. '[Régie] note', a two-line text and an empty '[]' are only trimmed, while
    // a bracket of spaces shrinks to a bare '#'.
    INSTANTIATE_TEST_SUITE_P(Table, NormalizeMarkerLine,
        ::testing::Values(RewriteCase { "[Son  lointain] Orage", "# SON LOINTAIN: Orage" },
            RewriteCase { "[noir]", "# NOIR" }, RewriteCase { "  [SON 3]   Tonnerre  ", "# SON 3: Tonnerre" },
            RewriteCase { "**[SON]**", "# SON" }, RewriteCase { "[Black] fade", "# BLACK: fade" },
            RewriteCase { "[a.b/c-d_e] x", "# A.B/C-D_E: x" }, RewriteCase { "*Bonjour*", "*Bonjour*" },
            RewriteCase { "  Bonjour  ", "Bonjour" }, RewriteCase { "[Régie] note", "[Régie] note" },
            RewriteCase { "[SON]\nOrage", "[SON]\nOrage" }, RewriteCase { "[] vide", "[] vide" },
            RewriteCase { "[SON] a ] b", "# SON: a ] b" }, RewriteCase { "[ ]", "#" }, RewriteCase { " [  ] ", "#" },
            RewriteCase { "[ ] x", "# : x" }));

    class StripWrappingEmphasis : public ::testing::TestWithParam<RewriteCase> { };

    TEST_P(StripWrappingEmphasis, PeelsMatchingMarkers)
    {
        EXPECT_EQ(strip_wrapping_emphasis(GetParam().input), GetParam().expected);
    }

    // After trimming, matching '*' or '_' markers are peeled from both ends repeatedly, across
    // inner spaces, so '_ * a * _' gives 'a'. Nothing is peeled when the ends differ, as in '*a',
    // or when it would leave nothing: '**' stays, and '***' loses one pair to leave '*'.
    INSTANTIATE_TEST_SUITE_P(Table, StripWrappingEmphasis,
        ::testing::Values(RewriteCase { "**[SON]**", "[SON]" }, RewriteCase { "**", "**" },
            RewriteCase { "***x***", "x" }, RewriteCase { "_ * a * _", "a" }, RewriteCase { "*a", "*a" },
            RewriteCase { "  __b__  ", "b" }, RewriteCase { "***", "*" }, RewriteCase { "", "" }));

    class CommentLabel : public ::testing::TestWithParam<RewriteCase> { };

    TEST_P(CommentLabel, UpperCasesAndDropsTheCueNumber)
    {
        EXPECT_EQ(comment_label(GetParam().input), GetParam().expected);
    }

    // The label is the text after '#' or inside brackets, cut at ':', and upper-cased with full
    // case mapping, so 'straße' gives 'STRASSE'. A last word starting with a digit is dropped when
    // a word precedes it: '# SON 1 2' keeps 'SON 1' and 'son 3b' keeps 'SON'. 'SON3' and a lone
    // '12' stay whole, '#' gives empty, and unmarked text is simply upper-cased.
    INSTANTIATE_TEST_SUITE_P(Table, CommentLabel,
        ::testing::Values(RewriteCase { "# SON 12", "SON" }, RewriteCase { "# son 3b: x", "SON" },
            RewriteCase { "# SON 3", "SON" }, RewriteCase { "# SON 1 2", "SON 1" },
            RewriteCase { "#Sound cue 4", "SOUND CUE" }, RewriteCase { "#noir total", "NOIR TOTAL" },
            RewriteCase { "[Black] fade", "BLACK" }, RewriteCase { "# straße: x", "STRASSE" },
            RewriteCase { "# SON3", "SON3" }, RewriteCase { "# 12", "12" }, RewriteCase { "#", "" },
            RewriteCase { "plain text", "PLAIN TEXT" }));

    class CommentProjectionText : public ::testing::TestWithParam<RewriteCase> { };

    TEST_P(CommentProjectionText, ShowsTheLabelInBrackets)
    {
        EXPECT_EQ(comment_projection_text(GetParam().input), GetParam().expected);
    }

    // A '#' line with a colon shows as '[Label] rest', keeping the label's case and splitting at
    // the first colon only; an empty rest leaves just '[SON]'. Bracket lines pass through
    // unchanged, and a '#' line without a colon loses only its '#'.
    INSTANTIATE_TEST_SUITE_P(Table, CommentProjectionText,
        ::testing::Values(RewriteCase { "# Son: pluie", "[Son] pluie" }, RewriteCase { "#SON:", "[SON]" },
            RewriteCase { "  # Note : a : b ", "[Note] a : b" }, RewriteCase { "[SON 3] Tonnerre", "[SON 3] Tonnerre" },
            RewriteCase { "# SILENCE", "SILENCE" }));

    TEST(LabelMatches, NeedsTheBaseAloneOrFollowedByABlank)
    {
        EXPECT_TRUE(label_matches("SON", "SON"));
        // A following blank ends the base, so 'SON LOINTAIN' matches 'SON'. 'SONORE' runs on and
        // fails, and 'SO' is too short.
        EXPECT_TRUE(label_matches("SON LOINTAIN", "SON"));
        EXPECT_FALSE(label_matches("SONORE", "SON"));
        EXPECT_FALSE(label_matches("SO", "SON"));
    }

    struct RequiresTranslationCase {
        std::string text;
        bool expected;
    };

    class SlideRequiresTranslation : public ::testing::TestWithParam<RequiresTranslationCase> { };

    TEST_P(SlideRequiresTranslation, OnlyForDialogue)
    {
        EXPECT_EQ(slide_requires_translation(GetParam().text), GetParam().expected) << GetParam().text;
    }

    // Dialogue needs translation, including text that only looks like a cue ('[Régie] note', a cue
    // with its text on the next line) and a single '-'. Black, comment and cue slides, empty text,
    // and separator runs such as '////', '---' or two em dashes need none.
    INSTANTIATE_TEST_SUITE_P(Table, SlideRequiresTranslation,
        ::testing::Values(RequiresTranslationCase { "Bonjour", true }, RequiresTranslationCase { "[Régie] note", true },
            RequiresTranslationCase { "////", false }, RequiresTranslationCase { "---", false },
            RequiresTranslationCase { "——", false }, RequiresTranslationCase { "", false },
            RequiresTranslationCase { "#noir", false }, RequiresTranslationCase { "# Son: pluie", false },
            RequiresTranslationCase { "# note", false }, RequiresTranslationCase { "-", true },
            RequiresTranslationCase { "[SON]\nOrage", true }));

    TEST(SlideKindPredicates, GroupNotesCuesAndDirections)
    {
        EXPECT_TRUE(is_black_slide("#noir"));
        EXPECT_TRUE(is_comment_slide("# note"));
        // Comment is a family: '#' notes, bracket sound cues and '[SILENCE]' directions all count,
        // but a black marker does not.
        EXPECT_TRUE(is_comment_slide("[SON] pluie"));
        EXPECT_TRUE(is_comment_slide("[SILENCE]"));
        EXPECT_FALSE(is_comment_slide("#noir"));
        EXPECT_TRUE(is_stage_direction_slide("# TRANSITION vers 2"));
        EXPECT_TRUE(is_sound_cue_slide("#SOUND"));
        EXPECT_FALSE(is_sound_cue_slide("Bonjour"));
    }

    TEST(EnumStrings, RoundTripAndRejectOthers)
    {
        // Every status in all_translation_statuses must survive to_string and back.
        for (const TranslationStatus status : all_translation_statuses)
            EXPECT_EQ(translation_status_from_string(to_string(status)), status);
        // Parsing is case-sensitive, so 'Edited' and later 'NORMAL' are rejected, as are empty and
        // unknown names.
        EXPECT_FALSE(translation_status_from_string("Edited"));
        EXPECT_FALSE(translation_status_from_string(""));
        EXPECT_FALSE(is_valid_translation_status("bogus"));
        for (const SlideType type :
            { SlideType::normal, SlideType::black, SlideType::comment, SlideType::sound, SlideType::didascalie })
            EXPECT_EQ(slide_type_from_string(to_string(type)), type);
        EXPECT_FALSE(slide_type_from_string("NORMAL"));
    }

    TEST(NewSlideId, IsAVersionFourUuidWithoutDashes)
    {
        // 32 lowercase hex digits with '4' as the 13th and one of 8, 9, a, b as the 17th: a
        // version-4 UUID with the dashes removed.
        const std::regex shape("^[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$");
        std::set<std::string> seen;
        for (int i = 0; i < 200; ++i) {
            const std::string id = new_slide_id();
            EXPECT_TRUE(std::regex_match(id, shape)) << id;
            seen.insert(id);
        }
        // The set size proves all 200 generated ids differ.
        EXPECT_EQ(seen.size(), 200U);
    }

    TEST(SlideRecord, DefaultsAndMissingTranslations)
    {
        Slide slide;
        // A default-built Slide already has a generated id, so callers need not assign one.
        EXPECT_EQ(slide.id.size(), 32U);
        EXPECT_EQ(slide.type, SlideType::normal);
        EXPECT_TRUE(slide.visible_in_live);
        EXPECT_EQ(slide.created_at, slide.updated_at);
        // Creation and update times start equal and above 1.6e9, so they are not left at zero.
        EXPECT_GT(slide.created_at, 1.6e9);
        slide.translation_1 = "  \n";
        slide.translation_2 = "Hello";
        // Whitespace-only translation counts as missing.
        EXPECT_TRUE(slide.missing_translation_1());
        EXPECT_FALSE(slide.missing_translation_2());
        slide.type = SlideType::comment;
        // Once the slide is a comment, translation 1 is no longer reported missing.
        EXPECT_FALSE(slide.missing_translation_1());
    }

    TEST(SlideFromLegacy, ReadsEachListAndFillsGaps)
    {
        // The lists differ in length on purpose; slides past the end of a shorter list take
        // defaults.
        const std::vector<std::string> originals { "Bonjour", "# SON: pluie", "Salut" };
        const std::vector<std::string> translations { "Hello", "", "Hi" };
        const std::vector<std::string> secondary { "Hallo" };
        const std::vector<std::string> comments { "", "cue", "" };
        const std::set<int> pins { 1 };
        // Only 'abc' is kept; the blank id at index 1 is replaced by a generated 32-character id.
        const std::vector<std::string> ids { "abc", "  ", "" };
        // A valid name is kept, an empty or absent name gives empty, and the unknown 'bogus' gives
        // edited because slide 2 has the translation 'Hi'.
        const std::vector<std::string> status_1 { "validated", "", "bogus" };
        const std::vector<std::string> status_2 { "" };
        const std::vector<int> offsets { 5, -3 };
        // LegacySlideLists holds pointers to the lists in a fixed order; trailing members can be
        // left out, as in only_originals below.
        const LegacySlideLists lists { &originals, &translations, &secondary, &comments, &pins, &ids, &status_1,
            &status_2, &offsets };

        const std::vector<Slide> slides = slides_from_legacy(lists);
        ASSERT_EQ(slides.size(), 3U);
        EXPECT_EQ(slides[0].id, "abc");
        EXPECT_EQ(slides[1].id.size(), 32U);
        EXPECT_EQ(slides[0].status_translation_1, TranslationStatus::validated);
        EXPECT_EQ(slides[0].status_translation_2, TranslationStatus::empty); // stored "" counts as empty
        EXPECT_EQ(slides[1].status_translation_1, TranslationStatus::empty);
        EXPECT_EQ(slides[2].status_translation_1, TranslationStatus::edited); // invalid, translation present
        EXPECT_EQ(slides[2].status_translation_2, TranslationStatus::empty); // absent, no translation
        // The sound-cue original makes slide 1 a sound slide hidden from live view, and index 1 in
        // pins marks it pinned.
        EXPECT_EQ(slides[1].type, SlideType::sound);
        EXPECT_FALSE(slides[1].visible_in_live);
        EXPECT_TRUE(slides[1].pinned);
        EXPECT_FALSE(slides[0].pinned);
        EXPECT_EQ(slides[1].comment, "cue");
        // Only two offsets are stored, so slide 2 falls back to 0; likewise the one-entry
        // secondary list leaves slide 2's translation_2 empty.
        EXPECT_EQ(slides[2].slide_font_size_offset, 0);
        EXPECT_EQ(slides[1].slide_font_size_offset, -3);
        EXPECT_EQ(slides[2].translation_2, "");
        // legacy_index records each slide's position in the source lists.
        EXPECT_EQ(slides[2].metadata.legacy_index, std::optional<std::size_t>(2));
        EXPECT_EQ(slides[0].metadata.legacy_index, std::optional<std::size_t>(0));

        const LegacySlideLists only_originals { &originals };
        const Slide lone = slide_from_legacy(0, only_originals);
        EXPECT_EQ(lone.translation_1, "");
        EXPECT_EQ(lone.status_translation_1, TranslationStatus::empty);
        // An index past the end of the originals yields an empty slide instead of failing.
        EXPECT_EQ(slide_from_legacy(7, only_originals).original, "");
    }

    TEST(LegacyFromSlides, RoundTripsTheLists)
    {
        // Three default slides, each with its own generated id, are edited into distinct content.
        std::vector<Slide> slides(3);
        slides[0].original = "A";
        slides[1].original = "B";
        slides[1].pinned = true;
        slides[2].original = "C";
        slides[2].pinned = true;
        slides[2].translation_2 = "c";
        slides[2].status_translation_2 = TranslationStatus::locked;
        slides[0].slide_font_size_offset = 7;
        // The lists come back aligned with slide order, and pinned flags turn back into the
        // indexes of pinned slides.
        const LegacyTextLists lists = legacy_from_slides(slides);
        EXPECT_EQ(lists.originals, (std::vector<std::string> { "A", "B", "C" }));
        EXPECT_EQ(lists.translations_2, (std::vector<std::string> { "", "", "c" }));
        EXPECT_EQ(lists.pinned_indexes, (std::vector<int> { 1, 2 }));
        // Statuses are written as their string names, so untouched slides give 'empty'.
        EXPECT_EQ(
            translation_statuses_from_slides(slides).second, (std::vector<std::string> { "empty", "empty", "locked" }));
        EXPECT_EQ(font_offsets_from_slides(slides), (std::vector<int> { 7, 0, 0 }));
        // Ids are copied out by position, unchanged.
        EXPECT_EQ(slide_ids_from_slides(slides)[1], slides[1].id);
    }

    TEST(FontOffsetFromValue, AcceptsNumbersOnly)
    {
        EXPECT_EQ(font_offset_from_value(12), 12);
        // Numbers are truncated toward zero, so -4.7 gives -4, and numeric text is trimmed before
        // parsing.
        EXPECT_EQ(font_offset_from_value(-4.7), -4);
        EXPECT_EQ(font_offset_from_value(" 8 "), 8);
        // Anything that is not a whole number gives 0: a unit suffix, null, an array, and numbers
        // beyond int range, whether given as a double or as text.
        EXPECT_EQ(font_offset_from_value("8px"), 0);
        EXPECT_EQ(font_offset_from_value(nullptr), 0);
        EXPECT_EQ(font_offset_from_value(nlohmann::json::array()), 0);
        EXPECT_EQ(font_offset_from_value(1e300), 0);
        EXPECT_EQ(font_offset_from_value("99999999999999999999"), 0);
    }

} // namespace
} // namespace vormelle
