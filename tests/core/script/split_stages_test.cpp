/*
 * Tests each stage that turns script text into slides by calling it directly with small inputs, so
 * a failure points at one stage rather than at the whole engine. Settings come either from a named
 * profile with a width and a line count, or from defaults adjusted through with_overrides.
 * Expected results are exact slide texts, so the lengths used in the inputs are chosen to sit just
 * under or just over a target or maximum. The last test covers the text rules the stages rely on:
 * word counts, sentence ends, weak connectors, speaker labels and rhythm.
 */
#include "core/script/split_engine.h"
#include "core/script/split_stages.h"
#include "core/script/split_text_rules.h"
#include "core/text/text.h"

#include <gtest/gtest.h>

namespace vormelle::split_stages {
namespace {

    using Slides = std::vector<std::string>;

    // 20 characters at most, a target of 13, a soft minimum of 14.
    SplitSettings narrow() { return SplitSettings::for_profile("theatre_dialogue", 20, 1); }

    TEST(SplitStageLines, ParagraphsAndQuotedDashPieces)
    {
        // Whitespace at both ends is trimmed and blank lines, whitespace-only ones included, are
        // dropped, so only "a" and "b" remain.
        EXPECT_EQ(source_lines("  a\n \t\n\nb  \n\n\n"), (Slides { "a", "b" }));
        // A dash followed by a quote starts a new piece, and the text before it is trimmed: "He
        // said -" becomes "He said".
        EXPECT_EQ(source_lines("He said -\"go\" -\"now\""), (Slides { "He said", "-\"go\"", "-\"now\"" }));
        // A line that already opens with dash and quote gives one piece, with no empty piece in
        // front of it.
        EXPECT_EQ(source_lines("-\"go\""), Slides { "-\"go\"" });
        EXPECT_EQ(source_lines("# SON\n\nThunder"), (Slides { "# SON", "Thunder" }))
            << "pending slots end with the paragraph";
        // A blank line between a label and its text keeps them apart here, just as it does for the
        // cue above.
        EXPECT_EQ(source_lines("MARIE:\n\nBonjour."), (Slides { "MARIE:", "Bonjour." }));
    }

    // Each case gives the raw piece passed to normalized_lines and the exact lines expected back.
    struct LinesCase {
        const char* piece;
        Slides expected;
    };

    class NormalizedLines : public ::testing::TestWithParam<LinesCase> { };

    TEST_P(NormalizedLines, CombinePendingLabelsAndCues)
    {
        EXPECT_EQ(normalized_lines(GetParam().piece), GetParam().expected);
    }

    // A lone label or a "# SON" cue waits for the next plain line and is joined to it as "LABEL:
    // text". The bracketed bold form becomes an upper-case cue with its inner spaces collapsed. A
    // second waiting slot flushes the first as a line of its own. A cue that already has text, a
    // "- Oui" line, and the "#BLACK", "# noir final" and bare "#" forms are never joined to what
    // follows.
    INSTANTIATE_TEST_SUITE_P(Slots, NormalizedLines,
        ::testing::Values(LinesCase { "MARIE:\nBonjour.", { "MARIE: Bonjour." } },
            LinesCase { "# SON\nThunder", { "# SON: Thunder" } },
            LinesCase { "**[Son  lointain]**\nOrage", { "# SON LOINTAIN: Orage" } },
            LinesCase { "  \n MARIE: \n\n  Oui \n", { "MARIE: Oui" } },
            LinesCase { "MARIE:\nJEAN:\nHi", { "MARIE:", "JEAN: Hi" } },
            LinesCase { "# SON\nMARIE:\nHi", { "# SON", "MARIE: Hi" } },
            LinesCase { "MARIE:\n# SON\nHi", { "MARIE:", "# SON: Hi" } }, LinesCase { "# A\n# B", { "# A", "# B" } },
            LinesCase { "# SON: x\ny", { "# SON: x", "y" } }, LinesCase { "MARIE:", { "MARIE:" } },
            LinesCase { "# SON", { "# SON" } },
            LinesCase { "# Enter Romeo\nRomeo: Hello", { "# Enter Romeo", "Romeo: Hello" } },
            LinesCase { "# SON\n- Oui", { "# SON", "- Oui" } },
            LinesCase { "#BLACK\nThe lights return.", { "#BLACK", "The lights return." } },
            LinesCase { "# noir final\nText", { "# noir final", "Text" } }, LinesCase { "#\nText", { "#", "Text" } }));

    TEST(SplitStageCandidates, CuesWholeDialogueProtectedProseBySentence)
    {
        // The cue is 208 characters, longer than any maximum, and still comes back as one
        // protected candidate.
        const std::string long_cue = "# NOTE: " + std::string(200, 'x');
        // Candidate fields are the text, the protected flag and the source line number, which is
        // carried through unchanged.
        EXPECT_EQ(line_candidates(long_cue, SplitSettings {}, 4), (std::vector<Candidate> { { long_cue, true, 4 } }));
        // Under the default settings a dialogue line is kept whole and protected, however many
        // sentences it holds.
        EXPECT_EQ(line_candidates("MARIE: Oui. Non.", SplitSettings {}, 2),
            (std::vector<Candidate> { { "MARIE: Oui. Non.", true, 2 } }));
        // Prose is cut after ".", "!", "…" and "?" when a space follows, and the spaces between
        // sentences are dropped. "Bon?Ah" stays together because no space follows its question
        // mark.
        EXPECT_EQ(line_candidates("Oui. Non!  Peut-\u00eatre\u2026 Bon?Ah", SplitSettings {}, 3),
            (std::vector<Candidate> { { "Oui.", false, 3 }, { "Non!", false, 3 }, { "Peut-\u00eatre\u2026", false, 3 },
                { "Bon?Ah", false, 3 } }));
        // With dialogue preservation turned off, the line is cut by sentence like prose, and the
        // label stays on the first sentence.
        const auto loose = SplitSettings {}.with_overrides({ .preserve_dialogue_lines = false });
        EXPECT_EQ(line_candidates("MARIE: Oui. Non.", loose, 1),
            (std::vector<Candidate> { { "MARIE: Oui.", false, 1 }, { "Non.", false, 1 } }));
        // A line of only spaces yields no candidates at all, not one empty candidate.
        EXPECT_TRUE(line_candidates("  ", SplitSettings {}, 1).empty());
    }

    // The name only labels the case; the text goes through split_long_text with
    // punctuation_priority set as given.
    struct LongTextCase {
        const char* name;
        const char* text;
        bool punctuation_priority;
        Slides expected;
    };

    // Printing only the name makes gtest report a failing case by name instead of dumping the
    // struct's bytes.
    std::ostream& operator<<(std::ostream& out, const LongTextCase& entry) { return out << entry.name; }

    class LongTextSplit : public ::testing::TestWithParam<LongTextCase> { };

    TEST_P(LongTextSplit, CutsAtMarksThenConjunctionsThenWords)
    {
        const auto settings = narrow().with_overrides({ .punctuation_priority = GetParam().punctuation_priority });
        EXPECT_EQ(split_long_text(GetParam().text, settings), GetParam().expected);
    }

    // Under narrow settings "ab, cd, ef," is 11 characters, and adding " gh," would make 15, past
    // the target of 13, so the slide closes there. Without punctuation priority, the marks are
    // ignored and the cuts land where word chunking puts them: "one two, three" is 14, one word
    // past the target. "android" is no cut point, because only whole conjunction words count. In
    // the last case, "abcdefghij klmnopqrst" would be 21, past the maximum of 20.
    INSTANTIATE_TEST_SUITE_P(Rules, LongTextSplit,
        ::testing::Values(LongTextCase { "short_whole", "  short one  ", true, { "short one" } },
            LongTextCase { "blank", "   ", true, {} },
            LongTextCase { "marks", "one two, three four; five", true, { "one two,", "three four;", "five" } },
            LongTextCase { "marks_packed_to_target", "ab, cd, ef, gh, ij", true, { "ab, cd, ef,", "gh, ij" } },
            LongTextCase { "dashes", "first part\u2014second one", true, { "first part\u2014", "second one" } },
            LongTextCase { "conjunctions_without_priority", "one two, three four; five", false,
                { "one two, three", "four; five" } },
            LongTextCase { "conjunctions", "we run and we hide but they come", true,
                { "we run", "and we hide", "but they come" } },
            LongTextCase {
                "conjunction_any_case", "we run AND we hide quickly", true, { "we run", "AND we hide quickly" } },
            LongTextCase { "conjunction_whole_word_only", "we run android sorties forever", true,
                { "we run android", "sorties forever" } },
            LongTextCase { "long_piece_chunked", "go, abcdefghij klmnopqrst uvwxyz", true,
                { "go,", "abcdefghij", "klmnopqrst uvwxyz" } }));

    TEST(SplitStageWords, ChunksMayPassTheTargetByOneWordButNotTheMaximum)
    {
        const auto settings = narrow();
        // "aaaa bbbb" is 9; adding "cccc" makes 14, one word past the target of 13, which is
        // allowed once. Adding "dddd" after that is refused even though 19 would fit the maximum.
        EXPECT_EQ(chunk_words("aaaa bbbb cccc dddd eeee", settings), (Slides { "aaaa bbbb cccc", "dddd eeee" }));
        const std::string long_word(30, 'w');
        // A 30-character word, over the maximum, is never cut inside; it becomes a slide on its
        // own.
        EXPECT_EQ(chunk_words("a " + long_word + " b", settings), (Slides { "a", long_word, "b" }));
        EXPECT_EQ(chunk_words("aaaaaaaaa bbbbbbbbbbb", settings), (Slides { "aaaaaaaaa", "bbbbbbbbbbb" }))
            << "the join would be 21 characters";
        // Nine and ten accented letters with a space make 20 code points but 39 UTF-8 bytes, so
        // they fit the maximum of 20.
        EXPECT_EQ(chunk_words("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\u00e9\u00e9"
                              "\u00e9\u00e9\u00e9\u00e9\u00e9",
                      settings),
            Slides { "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
                     "\u00e9\u00e9\u00e9" })
            << "lengths are code points, not bytes";
    }

    TEST(SplitStagePieces, PackedToTheTarget)
    {
        const auto settings = narrow();
        // The whitespace-only piece gives no slide of its own; the pieces join with single spaces
        // into 11 characters, within the target.
        EXPECT_EQ(build_from_pieces({ "ab,", " ", "cd,", "ef," }, settings), (Slides { "ab, cd, ef," }));
        // A piece over the maximum is chunked by words, so the 25-character word and "yy" come out
        // separately, and "cd" stays apart from them.
        EXPECT_EQ(build_from_pieces({ "ab,", std::string(25, 'z') + " yy", "cd" }, settings),
            (Slides { "ab,", std::string(25, 'z'), "yy", "cd" }));
    }

    TEST(SplitStageDialogue, SpeakerLinesAreCutToTheReducedBudget)
    {
        const auto settings = SplitSettings::for_profile("theatre_dialogue", 20, 2); // 40 maximum, target 27
        EXPECT_EQ(split_dialogue_line("MARIE: short", settings), Slides { "MARIE: short" });
        // Budget 40 - 6 - 1 = 33; first target min(33, 27 - 7) = 20.
        EXPECT_EQ(split_dialogue_line("MARIE: one two three four five six seven eight nine ten", settings),
            (Slides { "MARIE: one two three four five", "six seven eight nine", "ten" }));
        // A line opened by "- " is cut as well, and the dash stays on the first piece.
        EXPECT_EQ(split_dialogue_line("- one two three four five six seven eight nine ten", settings),
            (Slides { "- one two three four five six", "seven eight nine ten" }));
        // With a maximum of 3, the budget 3 - 6 - 1 would be negative; at a budget of one, each
        // two-letter word still goes whole, one per piece.
        const auto tiny = SplitSettings::for_profile("theatre_dialogue", 3, 1);
        EXPECT_EQ(split_dialogue_line("MARIE: ab cd", tiny), (Slides { "MARIE: ab", "cd" }))
            << "the budget never falls below one";
    }

    // A cut after a comma must not leave a piece that opens like a speaker's label ("Herr: denn …"): the words
    // before the colon stay with the piece before, and every word is kept in order.
    TEST(SplitStageCandidates, NoPieceOpensWithALabelAfterACut)
    {
        // Besides the real label "Hamlet:", the line holds "Herr:" right after a comma, which
        // could look like a label once a cut falls at that comma.
        const std::string line = "Hamlet: Verleumdungen, Herr: denn der satirische Schuft da sagt, da\u00df alte "
                                 "M\u00e4nner graue B\u00e4rte haben; da\u00df ihre Gesichter runzlicht sind.";
        // The same text without its label checks the prose path too.
        const std::string prose = "Verleumdungen, Herr: denn der satirische Schuft da sagt, da\u00df alte "
                                  "M\u00e4nner graue B\u00e4rte haben; da\u00df ihre Gesichter runzlicht sind.";
        for (const std::string& text : { line, prose }) {
            // Both default settings and the 40-character theatre profile are tried, because they
            // put the cuts in different places.
            for (const auto& settings : { SplitSettings {}, SplitSettings::for_profile("theatre_dialogue", 20, 2) }) {
                const auto pieces = line_candidates(text, settings, 1);
                // Asserting a real cut first keeps the label check below from passing on a single
                // piece.
                ASSERT_GT(pieces.size(), 1U) << text;
                std::vector<std::string> words;
                for (std::size_t index = 0; index < pieces.size(); ++index) {
                    if (index > 0) {
                        EXPECT_FALSE(is_speaker_prefixed(pieces[index].text)) << pieces[index].text;
                    }
                    // Gathering every word lets the join below prove that no word was dropped,
                    // doubled or moved.
                    for (auto& word : text::split_whitespace(pieces[index].text))
                        words.push_back(std::move(word));
                }
                // The inputs use single spaces only, so rejoining the words with single spaces
                // must give back the text exactly.
                EXPECT_EQ(text::join(words, " "), text);
            }
        }
    }

    // The tuples keep each case to one line. The c_str() pointers of temporary strings passed in
    // below stay valid until the end of the full expression, which covers this call.
    std::vector<Candidate> candidates(std::initializer_list<std::tuple<const char*, bool, std::size_t>> entries)
    {
        std::vector<Candidate> result;
        for (const auto& [text, is_protected, line] : entries)
            result.push_back({ text, is_protected, line });
        return result;
    }

    TEST(SplitStagePacking, RulesInOrder)
    {
        const SplitSettings settings;
        // A protected cue in the middle splits the plain text on either side, even though all
        // three share one source line.
        EXPECT_EQ(pack_candidates(
                      candidates({ { "a b c", false, 1 }, { "# CUE", true, 1 }, { "d e f", false, 1 } }), settings),
            (Slides { "a b c", "# CUE", "d e f" }))
            << "a protected candidate is a slide of its own";
        EXPECT_EQ(pack_candidates(candidates({ { "the rain", false, 1 }, { "I am here.", false, 2 } }), settings),
            (Slides { "the rain", "I am here." }))
            << "a new source line next to a dramatic beat closes the slide";
        EXPECT_EQ(pack_candidates(candidates({ { "the rain", false, 1 }, { "I am here.", false, 1 } }), settings),
            (Slides { "the rain I am here." }))
            << "within one source line the beat is joined";
        // Both candidates share one source line; the rhythm rule still splits because the left
        // slide is long enough.
        EXPECT_EQ(pack_candidates(
                      candidates({ { "the rain falls on the roofs", false, 1 }, { "Go home.", false, 1 } }), settings),
            (Slides { "the rain falls on the roofs", "Go home." }))
            << "a rhythm break after a slide of at least the soft minimum";
        // With split_before_max off, only the maximum of 80 limits the join: 49 + 1 + 30 = 80
        // fits.
        const auto unbounded_target = settings.with_overrides({ .split_before_max = false });
        EXPECT_EQ(pack_candidates(candidates({ { std::string(49, 'a').c_str(), false, 1 },
                                      { std::string(30, 'b').c_str(), false, 1 } }),
                      unbounded_target),
            (Slides { std::string(49, 'a') + " " + std::string(30, 'b') }))
            << "80 characters fit";
        // 50 + 1 + 30 = 81 is one past the maximum, so the two candidates stay on separate slides.
        EXPECT_EQ(pack_candidates(candidates({ { std::string(50, 'a').c_str(), false, 1 },
                                      { std::string(30, 'b').c_str(), false, 1 } }),
                      unbounded_target),
            (Slides { std::string(50, 'a'), std::string(30, 'b') }))
            << "81 characters pass the maximum";
        // Under the balanced profile, "ten chars." is 10 characters, below the soft minimum, so
        // the 50 c's still join, giving 61 characters.
        EXPECT_EQ(
            pack_candidates(candidates({ { "ten chars.", false, 1 }, { std::string(50, 'c').c_str(), false, 1 } }),
                settings.with_overrides({ .profile = "balanced" })),
            (Slides { "ten chars. " + std::string(50, 'c') }))
            << "a slide under the soft minimum is not closed at the target";
        // Under the defaults, 20 + 1 + 40 = 61 is past the target of 54, so the slide closes
        // before the join.
        EXPECT_EQ(pack_candidates(candidates({ { std::string(20, 'd').c_str(), false, 1 },
                                      { std::string(40, 'e').c_str(), false, 1 } }),
                      settings),
            (Slides { std::string(20, 'd'), std::string(40, 'e') }))
            << "closed once the join would pass the target of 54";
        // Neither candidate is a dramatic beat, so a new source line alone does not close the
        // slide, unlike the case above.
        EXPECT_EQ(
            pack_candidates(candidates({ { "the night falls", false, 1 }, { "over the city", false, 2 } }), settings),
            (Slides { "the night falls over the city" }));
    }

    TEST(SplitStageOrphans, TinySlidesJoinANeighbour)
    {
        const SplitSettings settings;
        // "come here" is a tiny slide with a plain previous neighbour, so it is appended to that
        // neighbour.
        EXPECT_EQ(merge_orphans({ "The storm grows louder.", "come here" }, settings),
            (Slides { "The storm grows louder. come here" }));
        EXPECT_EQ(merge_orphans({ "MARIE: Hello.", "come here", "the storm is near us" }, settings),
            (Slides { "MARIE: Hello.", "come here the storm is near us" }))
            << "a dialogue line does not take an orphan; the next slide does";
        // Cues on both sides take no orphan, so it stays alone.
        EXPECT_EQ(
            merge_orphans({ "# CUE", "come here", "# OTHER" }, settings), (Slides { "# CUE", "come here", "# OTHER" }));
        EXPECT_EQ(merge_orphans({ "a long slide of plain text", "Never.", "No." }, settings),
            (Slides { "a long slide of plain text", "Never.", "No." }))
            << "dramatic beats are protected";
        // 75 + 1 + 9 = 85 is past the maximum of 80, and there is no next slide to try, so the
        // orphan stays.
        EXPECT_EQ(merge_orphans({ std::string(75, 'x'), "come here" }, settings),
            (Slides { std::string(75, 'x'), "come here" }));
        EXPECT_EQ(merge_orphans({ "tiny bit", "tiny two", "tiny three" }, settings),
            (Slides { "tiny bit tiny two tiny three" }))
            << "the previous neighbour is always tried first";
        EXPECT_EQ(merge_orphans({ "MARIE: Hi.", "tiny bit", "tiny two", "MARIE: Bye." }, settings),
            (Slides { "MARIE: Hi.", "tiny bit tiny two", "MARIE: Bye." }))
            << "a joined slide is not examined again";
        // With both character minima set to 1, "one two" is tiny only by its word count. Having no
        // previous neighbour, it joins the next slide.
        EXPECT_EQ(merge_orphans({ "one two", "three four five six seven" },
                      settings.with_overrides({ .soft_min_chars_per_slide = 1, .orphan_min_chars = 1 })),
            (Slides { "one two three four five six seven" }))
            << "fewer words than orphan_min_words is tiny too";
    }

    TEST(SplitStageWeakConnectors, MoveOntoThePreviousSlide)
    {
        const SplitSettings settings;
        // "and you go" opens with a weak connector, so the whole slide moves onto the previous
        // one.
        EXPECT_EQ(avoid_weak_connector_starts({ "I stay here", "and you go" }, settings),
            (Slides { "I stay here and you go" }));
        // A cue never takes the moved text, so the connector start is left in place.
        EXPECT_EQ(avoid_weak_connector_starts({ "# CUE", "and you go there now" }, settings),
            (Slides { "# CUE", "and you go there now" }));
        EXPECT_EQ(avoid_weak_connector_starts({ "MARIE: I stay.", "but you go there now" }, settings),
            (Slides { "MARIE: I stay. but you go there now" }))
            << "the previous slide may be a dialogue line";
        // "So what?" opens with "So" but is a dramatic beat, which this stage leaves alone.
        EXPECT_EQ(avoid_weak_connector_starts({ "first", "So what?" }, settings), (Slides { "first", "So what?" }))
            << "a dramatic beat stays";
        // "oranges" begins with the letters "or", but only a whole connector word counts.
        EXPECT_EQ(avoid_weak_connector_starts({ "android dreams are here", "oranges" }, settings),
            (Slides { "android dreams are here", "oranges" }));
        // The 60-character head plus the whole second slide would pass 80, so only the text up to
        // "then," moves: 60 + 1 + 9 = 70.
        const std::string head = std::string(60, 'p');
        EXPECT_EQ(
            avoid_weak_connector_starts({ head, "and then, at last, the long winter ended for all of us" }, settings),
            (Slides { head + " and then,", "at last, the long winter ended for all of us" }))
            << "cut after the first mark with two words before it";
        // Even the head "but then," would make 75 + 1 + 9 = 85, past the maximum, so nothing
        // moves.
        EXPECT_EQ(avoid_weak_connector_starts({ std::string(75, 'q'), "but then, at last, it ended here" }, settings),
            (Slides { std::string(75, 'q'), "but then, at last, it ended here" }))
            << "the head does not fit either";
        // "or," has one word before its mark, so the cut moves on to the next mark: 60 + 1 + 12 =
        // 73.
        EXPECT_EQ(avoid_weak_connector_starts({ head, "or, at last, the long winter ended for all of us" }, settings),
            (Slides { head + " or, at last,", "the long winter ended for all of us" }))
            << "the first mark has one word before it, the second has two";
        // A single slide has no previous slide, so it is returned unchanged.
        EXPECT_EQ(avoid_weak_connector_starts({ "and first" }, settings), Slides { "and first" });
    }

    TEST(SplitStageEllipses, JoinThePreviousSlide)
    {
        // Both slides are trimmed, the "..." becomes a single "…", and it joins the previous slide
        // after one space.
        EXPECT_EQ(attach_ellipsis_slides({ "He waits  ", " ... " }), Slides { "He waits \u2026" });
        // A leading ellipsis slide has nothing before it, so it stays as typed, not turned into
        // "…".
        EXPECT_EQ(attach_ellipsis_slides({ "...", "He waits" }), (Slides { "...", "He waits" }));
        // A slide that opens with "..." but holds more text also joins the previous one, keeping
        // its dots as typed.
        EXPECT_EQ(attach_ellipsis_slides({ "MARIE: Bonjour.", "...and then he left." }),
            Slides { "MARIE: Bonjour. ...and then he left." });
        // Each bare ellipsis slide joins the slide built so far, so they chain onto "a"; only the
        // last one keeps its text.
        EXPECT_EQ(attach_ellipsis_slides({ "a", "...", "...", "...b" }), Slides { "a \u2026 \u2026 ...b" });
        // The ideographic space is trimmed like an ASCII space before the join.
        EXPECT_EQ(attach_ellipsis_slides({ "\u00e9t\u00e9\u3000", "..." }), Slides { "\u00e9t\u00e9 \u2026" });
    }

    TEST(SplitTextRules, WordsSentencesConnectorsAndRhythm)
    {
        using namespace split_rules;
        // Apostrophes are not plain word breaks: these five whitespace-separated pieces count as
        // six words.
        EXPECT_EQ(word_count("l'homme don't go, 'quoted' x''y"), 6u);
        // Kanji and accented letters count as word letters, so each of the two groups is one word.
        EXPECT_EQ(word_count("\u65e5\u672c \u00e9t\u00e9"), 2u);
        EXPECT_TRUE(ends_sentence("Fin\u2026  "));
        EXPECT_FALSE(ends_sentence("Fin,"));
        EXPECT_TRUE(has_weak_connector_start("  But then"));
        // The hyphen ends the word "so", so "so-called" counts as a weak connector start.
        EXPECT_TRUE(has_weak_connector_start("so-called"));
        EXPECT_FALSE(has_weak_connector_start("Orange"));
        EXPECT_TRUE(is_speaker_label_alone("MARIE:  "));
        EXPECT_FALSE(is_speaker_label_alone("MARIE: x"));
        // 7 is the code points of "ÉLODIE:", label and colon without the space; in bytes it would
        // be 8.
        EXPECT_EQ(speaker_prefix_length("\u00c9LODIE: x"), 7u);
        EXPECT_EQ(speaker_prefix_length("no prefix"), 0u);
        EXPECT_TRUE(is_short_rhythm_sentence("Go home now, my friend."));
        // A sentence that opens with a weak connector is not a rhythm sentence.
        EXPECT_FALSE(is_short_rhythm_sentence("And go."));
        // Without closing punctuation, "Go home" is not a sentence at all.
        EXPECT_FALSE(is_short_rhythm_sentence("Go home"));
        const SplitSettings settings;
        EXPECT_TRUE(should_split_for_sentence_rhythm("Go.", "The long night has only begun for us.", settings));
        // The right side must itself be a sentence; "and then" is not.
        EXPECT_FALSE(should_split_for_sentence_rhythm("Go.", "and then", settings));
        EXPECT_FALSE(should_split_for_sentence_rhythm("short", "Go home.", settings)) << "left under the soft minimum";
        // A cue on the left never takes part in a rhythm split.
        EXPECT_FALSE(should_split_for_sentence_rhythm("# CUE", "Go.", settings));
        // Both parts are trimmed and joined by exactly one space.
        EXPECT_EQ(join(" a \n", "\t b "), "a b");
        // An empty left part gives the right part alone, with no leading space.
        EXPECT_EQ(join("", "b"), "b");
    }

} // namespace
} // namespace vormelle::split_stages
