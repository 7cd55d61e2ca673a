/*
 * Checks split_subtitles, which turns script text into a list of slide strings, against exact
 * expected slides and against invariants over a long generated play. The same splitter runs under
 * named profiles and single fields changed through SplitSettings::for_profile and with_overrides.
 * prepare_theatre_script_text is checked to hand the splitter text whose cues stay apart from
 * dialogue. The line classifiers are tested on their own, and the verse profile has its own suite,
 * where paired lines share a slide joined by a newline.
 */
#include "core/script/script_import.h"
#include "core/script/split_engine.h"
#include "core/text/text.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    using Slides = std::vector<std::string>;

    // One splitter example: name labels the case in test output, and expected is the full ordered
    // slide list, so an empty list means no slide at all.
    struct SplitCase {
        const char* name;
        std::string input;
        Slides expected;
    };

    std::ostream& operator<<(std::ostream& out, const SplitCase& entry) { return out << entry.name; }

    class SplitWithDefaults : public ::testing::TestWithParam<SplitCase> { };

    // Uses the one-argument overload; comparing the vectors checks the count, order and exact text
    // of every slide.
    TEST_P(SplitWithDefaults, GivesTheSlides) { EXPECT_EQ(split_subtitles(GetParam().input), GetParam().expected); }

    // Points to note: a bare label or cue line takes the next line as its body after a colon, and
    // a bracketed cue comes out in the hash form; an ellipsis alone on a line joins the previous
    // slide as U+2026, while a first-line ellipsis and one that opens a sentence keep their three
    // dots; the 100-character word stays whole in one slide; the invalid UTF-8 byte comes out as
    // U+FFFD.
    INSTANTIATE_TEST_SUITE_P(Examples, SplitWithDefaults,
        ::testing::Values(SplitCase { "empty", "", {} }, SplitCase { "blank", "  \n\n \t\n", {} },
            SplitCase {
                "speaker_line_stays_whole", "Marie: Bonjour. Tu vas bien?", { "Marie: Bonjour. Tu vas bien?" } },
            SplitCase { "label_takes_next_line", "MARIE:\nBonjour.", { "MARIE: Bonjour." } },
            SplitCase { "cue_takes_next_line", "# SON\nThunder", { "# SON: Thunder" } },
            SplitCase { "bracket_cue_takes_next_line", "[SON]\nThunder", { "# SON: Thunder" } },
            SplitCase { "beats_stay_apart", "Who? Me? Never.", { "Who?", "Me?", "Never." } },
            SplitCase { "weak_connector_joined_back",
                "Yes. I know what you did last summer and I will never forgive you.",
                { "Yes. I know what you did last summer and I will never forgive you." } },
            SplitCase {
                "paragraphs_are_packed", "The night falls\n\nover the city", { "The night falls over the city" } },
            SplitCase { "long_word_uncut", std::string(100, 'a'), { std::string(100, 'a') } },
            SplitCase { "ellipsis_slide_joins_previous", "He waits\n...", { "He waits \u2026" } },
            SplitCase { "leading_ellipsis_joins_speaker", "MARIE: Bonjour.\n...and then he left.",
                { "MARIE: Bonjour. ...and then he left." } },
            SplitCase { "first_ellipsis_kept", "...\nHe waits", { "...", "He waits" } },
            SplitCase { "cue_is_protected", "He waits.\n# LIGHTS: slow fade\nShe comes.",
                { "He waits.", "# LIGHTS: slow fade", "She comes." } },
            SplitCase { "dash_line_is_dialogue", "The door opens slowly.\n- Who goes there, I said?",
                { "The door opens slowly.", "- Who goes there, I said?" } },
            SplitCase { "orphan_joins_previous", "The storm grows louder over the harbour tonight.\nCome here",
                { "The storm grows louder over the harbour tonight. Come here" } },
            SplitCase { "orphan_joins_next_after_speaker",
                "MARIE: Bonjour.\nCome here\nThe storm is almost upon us now",
                { "MARIE: Bonjour.", "Come here The storm is almost upon us now" } },
            SplitCase {
                "quoted_dash_pieces_are_packed", "He said -\"Go\"\n\nSHE: No.", { "He said -\"Go\"", "SHE: No." } },
            SplitCase { "invalid_utf8_replaced", "Bon\xffjour", { "Bon\uFFFDjour" } }));

    // Cue lines that carry no body never swallow a spoken line or hide it in a black slide.
    INSTANTIATE_TEST_SUITE_P(CueLabelsKeepDialogue, SplitWithDefaults,
        ::testing::Values(SplitCase { "cue_before_speaker", "# DIDASCALIE: Enter Romeo\nRomeo: Hello there.",
                              { "# DIDASCALIE: Enter Romeo", "Romeo: Hello there." } },
            SplitCase { "cue_before_dash_line", "# SON\n- Oui, vraiment.", { "# SON", "- Oui, vraiment." } },
            SplitCase { "black_before_line", "#BLACK\nThe lights return.", { "#BLACK", "The lights return." } },
            SplitCase {
                "bracket_black_before_line", "[NOIR]\nThe lights return.", { "# NOIR", "The lights return." } }));

    TEST(SplitEngine, PreparedScriptKeepsBareCuesApartFromDialogue)
    {
        const PreparedScript prepared
            = prepare_theatre_script_text("[Enter Romeo]\nROMEO: Hello there.\n[NOIR]\nThe lights return.");
        // The bracketed direction becomes the DIDASCALIE cue, ROMEO becomes Romeo and [NOIR]
        // becomes #BLACK, one output line per input line.
        EXPECT_EQ(prepared.text, "# DIDASCALIE: Enter Romeo\nRomeo: Hello there.\n#BLACK\nThe lights return.");
        // Fed straight to the splitter, neither cue line takes the spoken line after it as its
        // body.
        EXPECT_EQ(split_subtitles(prepared.text),
            (Slides { "# DIDASCALIE: Enter Romeo", "Romeo: Hello there.", "#BLACK", "The lights return." }));
    }

    // The question beats that the default splitter cuts into three slides stay together under
    // balanced, dense_compact and the unknown name surprise.
    TEST(SplitEngine, OnlyTheTheatreProfileMakesRhythmBreaks)
    {
        // 66 characters: above balanced's target of 62 and within dense_compact's 72.
        const std::string summer = "Yes. I know what you did last summer and I will never forgive you.";
        for (const char* profile : { "balanced", "dense_compact", "surprise" }) {
            const auto settings = SplitSettings::for_profile(profile);
            EXPECT_EQ(split_subtitles("Who? Me? Never.", settings), Slides { "Who? Me? Never." }) << profile;
        }
        // Without the rhythm break the beat still closes its slide once the target would be passed (62 here).
        EXPECT_EQ(split_subtitles(summer, SplitSettings::for_profile("balanced")),
            (Slides { "Yes.", "I know what you did last summer and I will never forgive you." }));
        EXPECT_EQ(split_subtitles(summer, SplitSettings::for_profile("dense_compact")), Slides { summer });
        EXPECT_EQ(split_subtitles(summer, SplitSettings::for_profile("surprise")), Slides { summer });
    }

    TEST(SplitEngine, LongSpeakerLineCarriesItsNameOnTheFirstSlideOnly)
    {
        // MARIE: is 6 characters and each word adds 6 (a space and five letters), so the loop
        // stops at exactly 150 after 24 words, starting with stone because 0 % 2 is 0.
        std::string line = "MARIE:";
        for (int word = 0; text::length(line) < 150; ++word)
            line += word % 2 ? " river" : " stone";
        ASSERT_EQ(text::length(line), 150u);
        const Slides slides = split_subtitles(line);
        ASSERT_GE(slides.size(), 2u);
        EXPECT_TRUE(slides.front().starts_with("MARIE: stone"));
        std::string rejoined;
        for (std::size_t index = 0; index < slides.size(); ++index) {
            // substr(7) drops the name, colon and space from the first slide; 80 minus those 7
            // gives the budget of 73 checked below.
            const std::string_view rest = index == 0 ? std::string_view(slides[index]).substr(7) : slides[index];
            EXPECT_LE(text::length(rest), 73u) << "every part is cut to the reduced budget";
            if (index > 0) {
                EXPECT_EQ(slides[index].find("MARIE"), std::string::npos);
            }
            // Rejoining with single spaces must rebuild the line exactly, so cuts fall only at
            // spaces and no character is lost or added.
            rejoined += (index ? " " : "") + slides[index];
        }
        EXPECT_EQ(rejoined, line);
        // The first part is closed at the reduced target of 47 characters: 8 words of "stone"/"river" make 47.
        EXPECT_EQ(text::length(slides.front()), 7u + 47u);
    }

    // Come here has 2 words and 9 characters, under the default orphan minimums of 3 and 12; with
    // merging off it stays its own slide instead of joining the one before, as in
    // orphan_joins_previous.
    TEST(SplitEngine, MergingOrphansCanBeTurnedOff)
    {
        const std::string text = "The storm grows louder over the harbour tonight.\nCome here";
        const auto settings = SplitSettings::for_profile().with_overrides({ .merge_orphans = false });
        EXPECT_EQ(split_subtitles(text, settings),
            (Slides { "The storm grows louder over the harbour tonight.", "Come here" }));
    }

    TEST(SplitEngine, DialogueIsCutLikeProseWhenNotPreserved)
    {
        // With preserve_dialogue_lines off, the speaker line is cut at its sentence end like
        // prose; the default call after it keeps the line whole.
        const auto settings = SplitSettings::for_profile().with_overrides({ .preserve_dialogue_lines = false });
        EXPECT_EQ(
            split_subtitles("MARIE: Bonjour. Tu vas bien?", settings), (Slides { "MARIE: Bonjour.", "Tu vas bien?" }));
        EXPECT_EQ(split_subtitles("MARIE: Bonjour. Tu vas bien?"), Slides { "MARIE: Bonjour. Tu vas bien?" });
    }

    TEST(SplitEngine, SlidesAreTrimmedNonEmptyAndWithinTheMaximumUnlessOneWord)
    {
        std::string play;
        for (int line = 0; line < 40; ++line) {
            play += line % 3 == 0 ? "HAMLET: " : "";
            play += "Whether 'tis nobler in the mind to suffer the slings, and arrows of outrageous fortune, or to "
                    "take arms against a sea of troubles.\n";
            if (line % 5 == 0)
                play += "\n";
        }
        // Maxima of 80, 60 and 20; no word of the line is longer than 20, so the one-word
        // exception never comes into play here.
        for (const auto& settings : { SplitSettings::for_profile(), SplitSettings::for_profile("balanced", 30, 2),
                 SplitSettings::for_profile("dense_compact", 20, 1) }) {
            const Slides slides = split_subtitles(play, settings);
            ASSERT_FALSE(slides.empty());
            for (const auto& slide : slides) {
                EXPECT_EQ(slide, text::trim(slide));
                EXPECT_FALSE(slide.empty());
                // Stage 5 may join a weak-connector slide whole; every other join is bounded by the maximum.
                EXPECT_LE(text::length(slide), static_cast<std::size_t>(settings.max_total_chars())) << slide;
            }
        }
    }

    struct TextTestCase {
        const char* text;
        bool speaker_prefixed;
        bool dialogue;
        bool comment_or_cue;
        bool dramatic_beat;
    };

    // Quotes the text so the spaces around NEVER show in failure output.
    std::ostream& operator<<(std::ostream& out, const TextTestCase& entry) { return out << '"' << entry.text << '"'; }

    class SplitTextTests : public ::testing::TestWithParam<TextTestCase> { };

    TEST_P(SplitTextTests, ClassifyLines)
    {
        const auto& expected = GetParam();
        EXPECT_EQ(is_speaker_prefixed(expected.text), expected.speaker_prefixed);
        EXPECT_EQ(is_dialogue_line(expected.text), expected.dialogue);
        EXPECT_EQ(is_comment_or_cue(expected.text), expected.comment_or_cue);
        EXPECT_EQ(is_dramatic_beat(expected.text), expected.dramatic_beat);
    }

    // A speaker prefix needs a capitalised name, which may start with an accented letter or hold a
    // hyphen, and text after the colon; a 41-character name passes and a 42-character one fails.
    // Speaker lines count as dialogue, and so do lines opening with a hyphen and space or an en
    // dash. A lone ellipsis is both cue and beat, but after a dash only a beat. A short sentence
    // is a beat at three words and not at four.
    INSTANTIATE_TEST_SUITE_P(Lines, SplitTextTests,
        ::testing::Values(TextTestCase { "MARIE: Bonjour", true, true, false, false },
            TextTestCase { "Jean-Pierre: Oui", true, true, false, false },
            TextTestCase { "\u00c9lodie: Oui", true, true, false, false },
            TextTestCase { "MARIE:", false, false, false, false },
            TextTestCase { "MARIE: ", false, false, false, false },
            TextTestCase { "marie: Bonjour", false, false, false, false },
            TextTestCase { "Abcdefghijabcdefghijabcdefghijabcdefghija: x", true, true, false, false },
            TextTestCase { "Abcdefghijabcdefghijabcdefghijabcdefghijab: x", false, false, false, false },
            TextTestCase { "- Bonjour", false, true, false, false },
            TextTestCase { "\u2013Bonjour", false, true, false, false },
            TextTestCase { "- ...", false, false, false, true },
            TextTestCase { "# SON: Orage", false, false, true, false },
            TextTestCase { "...", false, false, true, true }, TextTestCase { "\u2026", false, false, true, true },
            TextTestCase { "///", false, false, true, false }, TextTestCase { "[BLACK]", false, false, true, false },
            TextTestCase { "Who?", false, false, false, true },
            TextTestCase { "  NEVER.  ", false, false, false, true },
            TextTestCase { "I am here.", false, false, false, true },
            TextTestCase { "I am here now.", false, false, false, false },
            TextTestCase { "L'homme n'est pas l\u00e0.", false, false, false, false },
            TextTestCase { "l'homme arrive.", false, false, false, true }));

    // The opt-in verse profile: whole verse lines, two of one speech to a slide when each fits a projected line.
    class SplitVerse : public ::testing::TestWithParam<SplitCase> { };

    // Passes only the profile name, so the slide size is the one for_profile gives by default.
    TEST_P(SplitVerse, PacksTwoLinesOfOneSpeech)
    {
        EXPECT_EQ(split_subtitles(GetParam().input, SplitSettings::for_profile(kVerseProfile)), GetParam().expected);
    }

    // Paired lines are joined by a newline inside one slide string; a new speaker, a cue, a blank
    // line or a leftover odd line starts a fresh slide.
    INSTANTIATE_TEST_SUITE_P(Examples, SplitVerse,
        ::testing::Values(SplitCase { "empty", "", {} },
            SplitCase { "two_lines_share_a_slide", "Orsino: If music be the food of love,\nplay on; give me excess.",
                { "Orsino: If music be the food of love,\nplay on; give me excess." } },
            SplitCase { "odd_line_alone", "Viola: What country, friends?\nThis is Illyria, lady.\nAnd what?",
                { "Viola: What country, friends?\nThis is Illyria, lady.", "And what?" } },
            SplitCase { "a_new_speaker_opens_a_slide", "Curio: Will you go hunt?\nOrsino: What, Curio?",
                { "Curio: Will you go hunt?", "Orsino: What, Curio?" } },
            SplitCase { "a_cue_stands_alone", "Orsino: That strain again!\n# DIDASCALIE: Music\nIt had a dying fall.",
                { "Orsino: That strain again!", "# DIDASCALIE: Music", "It had a dying fall." } },
            SplitCase { "a_paragraph_break_ends_the_speech", "One line here.\n\nAnother line.",
                { "One line here.", "Another line." } },
            // A line longer than a projected line is never paired; it is cut as the other profiles cut it.
            SplitCase { "long_line_alone",
                "Short line.\nThis verse line is far longer than forty characters, it runs on.\nEnd.",
                { "Short line.", "This verse line is far longer than forty characters, it runs on.", "End." } }));

    TEST(SplitVerse, OneLinePerSlideWhenSlidesHoldOneLine)
    {
        // A single line per slide leaves no room for a second verse line, so the two short lines
        // are not paired.
        const SplitSettings settings = SplitSettings::for_profile(kVerseProfile, 40, 1);
        EXPECT_EQ(split_subtitles("First line.\nSecond line.", settings), (Slides { "First line.", "Second line." }));
    }

} // namespace
} // namespace vormelle
