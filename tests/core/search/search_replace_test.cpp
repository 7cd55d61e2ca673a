/*
 * Tests the search code: building a pattern from a token and options, errors for patterns that are
 * invalid or too costly, spacing cleanup around punctuation, span and replace-all edits, and
 * finding occurrences across slide records. Most checks are tables run through parameterized
 * tests. Offsets and lengths are checked in characters rather than bytes wherever accented text
 * appears.
 */
#include "core/search/occurrences.h"
#include "core/search/search_replace.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vormelle::search {
namespace {

    // The cases show what the options do: the first flag makes the match case-sensitive, the
    // second excludes "Mariette" by requiring whole words, and the third makes "." a wildcard by
    // turning on regex mode. The empty default is a case-insensitive literal search.
    struct FindCase {
        const char* token;
        SearchOptions options;
        const char* text;
        std::vector<std::string> found;
    };

    class Patterns : public ::testing::TestWithParam<FindCase> { };

    TEST_P(Patterns, FindWhatTheOptionsSay)
    {
        const FindCase& c = GetParam();
        const SearchPattern pattern(c.token, c.options);
        std::vector<std::string> found;
        // Group 0 is the whole matched text, taken from the subject by the match's position.
        for (const RegexMatch& match : pattern.find_all(c.text))
            found.emplace_back(match.group(c.text, 0));
        EXPECT_EQ(found, c.found) << c.token << " in " << c.text;
    }

    // "élan" finds "ÉLAN", so case folding reaches beyond ASCII; "(x)" is matched literally
    // outside regex mode.
    INSTANTIATE_TEST_SUITE_P(Table, Patterns,
        ::testing::Values(FindCase { "marie", {}, "Marie, MARIE et Mariette", { "Marie", "MARIE", "Marie" } },
            FindCase { "marie", { false, true, false }, "Marie, MARIE et Mariette", { "Marie", "MARIE" } },
            FindCase { "Marie", { true, false, false }, "Marie, MARIE", { "Marie" } },
            FindCase { "a.c", {}, "abc a.c", { "a.c" } },
            FindCase { "a.c", { false, false, true }, "abc a.c", { "abc", "a.c" } },
            FindCase { "élan", {}, "ÉLAN, élan", { "ÉLAN", "élan" } }, FindCase { "(x)", {}, "f(x) = x", { "(x)" } },
            // The word boundaries go around the whole alternation, not each branch.
            FindCase { "un|deux", { false, true, true }, "undeux un deux", { "un", "deux", "un", "deux" } }));

    TEST(Patterns, InvalidAndRunawayPatternsAreErrorsTheOperatorCanRead)
    {
        EXPECT_THROW(SearchPattern("(", { false, false, true }), PatternError);
        // The same "(" that throws as a regex is accepted as a literal token.
        EXPECT_NO_THROW(SearchPattern("(", {})) << "literal mode takes any text";
        // Exponential backtracking meets the match limit; a group repeated over a long text meets the depth limit
        // (the machine-code matcher's stack).
        const std::pair<const char*, std::string> runaways[]
            = { { "(a+)+$", std::string(40, 'a') + "!" }, { "(a|b)*$", std::string(200'000, 'a') + "!" } };
        for (const auto& [pattern, subject] : runaways) {
            // Regex mode with case sensitivity, so the patterns run as written.
            const SearchPattern runaway(pattern, { true, false, true });
            try {
                runaway.search(subject);
                // Reaching this line means the search returned instead of throwing.
                ADD_FAILURE() << pattern << ": a limit should have stopped the search";
            } catch (const PatternError& error) {
                // Both limits give the same message, so the operator sees one error whichever
                // limit was reached.
                EXPECT_STREQ(error.what(), "Pattern too complex: the search was stopped") << pattern;
            }
        }
    }

    struct CleanCase {
        const char* text;
        const char* cleaned;
    };

    class CleanSpacing : public ::testing::TestWithParam<CleanCase> { };

    TEST_P(CleanSpacing, TidiesAroundPunctuation) { EXPECT_EQ(clean_spacing(GetParam().text), GetParam().cleaned); }

    // Spaces before punctuation are removed and one space is put after a comma or period that
    // lacks one, digits included. A "..." is kept as it is, whitespace runs collapse to one space,
    // and a line break before "?" is removed.
    INSTANTIATE_TEST_SUITE_P(Table, CleanSpacing,
        ::testing::Values(CleanCase { "Bonjour , toi", "Bonjour, toi" }, CleanCase { "oui.non", "oui. non" },
            CleanCase { "Attends... quoi", "Attends... quoi" }, CleanCase { "a,b", "a, b" },
            CleanCase { "3.14", "3. 14" }, CleanCase { "  deux   espaces\t\tet tabs  ", "deux espaces et tabs" },
            CleanCase { "Quoi\n?", "Quoi?" }, CleanCase { "Fin.", "Fin." }));

    TEST(ReplaceText, SpansAreBoundedAndCountedInCharacters)
    {
        // The arguments are the start and the length of the span to replace.
        EXPECT_EQ(replace_span_text("Hello world", 0, 5, "Bye"), "Bye world");
        // A length past the end is clamped, so everything from index 3 onwards is replaced.
        EXPECT_EQ(replace_span_text("Hello", 3, 99, "p!"), "Help!");
        // A start past the end appends the replacement.
        EXPECT_EQ(replace_span_text("Hello", 9, 2, "!"), "Hello!");
        // "Été" is 3 characters but 5 UTF-8 bytes; counting characters replaces exactly the word.
        EXPECT_EQ(replace_span_text("Été chaud", 0, 3, "Hiver"), "Hiver chaud");
        // With an empty span, an empty replacement and the last argument false, the text comes
        // back unchanged, including the space before the comma.
        EXPECT_EQ(replace_span_text("a , b", 0, 0, "", false), "a , b");
    }

    TEST(ReplaceText, AllMatchesWithGroupReferences)
    {
        EXPECT_EQ(replace_all_text("Marie et marie", "marie", "Anna"), "Anna et Anna");
        // With regex mode on, \2 and \1 insert the captured groups, swapping the two words.
        EXPECT_EQ(replace_all_text("Jean Dupont", R"((\w+) (\w+))", R"(\2 \1)", false, false, true), "Dupont Jean");
        // Even with every flag false, \n in the replacement becomes a line break.
        EXPECT_EQ(replace_all_text("a-b", "-", R"(\n)", false, false, false, false), "a\nb");
        EXPECT_EQ(replace_all_text("x", "x", "1.5", false, false, false, false), "1.5") << "dots stay dots";
        // Referring to a group the pattern lacks is an error, not an empty insert.
        EXPECT_THROW(replace_all_text("x", "x", R"(\1)"), PatternError) << "no group 1";
        EXPECT_THROW(replace_all_text("x", "(", "y", false, false, true), PatternError);
        // An unknown escape in the replacement is rejected rather than copied.
        EXPECT_THROW(replace_all_text("x", "x", R"(\q)"), PatternError);
    }

    TEST(Occurrences, QueryTokensAndMatchesInSlideOrder)
    {
        // A quoted phrase is one token without its quotes, while an empty pair of quotes is kept
        // as the two-character token.
        EXPECT_EQ(parse_query_tokens(R"( hello "big bad" world "" )"),
            (std::vector<std::string> { "hello", "big bad", "world", "\"\"" }));
        EXPECT_TRUE(parse_query_tokens("   ").empty());

        SlideRecords slides;
        SlideRecord first = new_slide_record("Roméo et Juliette");
        first.translation_1 = "Romeo and Juliet";
        slides.push_back(first);
        slides.push_back(new_slide_record("Juliette, Roméo!"));
        // "(" and the empty token match nothing. The five hits are: slide 0's original text has
        // "roméo" and "juliet" inside "Juliette", its translation has "juliet", and slide 1 has
        // both tokens again.
        const auto found = find_occurrences(slides, { "roméo", "juliet", "(", "" }, {}, SearchScope::both);
        ASSERT_EQ(found.size(), 5U);
        // The fields are the token, the field tag, the slide index, start, end and the field's
        // text; end is exclusive, so "Roméo" spans 0 to 5.
        EXPECT_EQ(found[0], (Occurrence { "roméo", "orig", 0, 0, 5, "Roméo et Juliette" }));
        EXPECT_EQ(found[1].word, "juliet");
        // "Roméo et " is 9 characters but 10 bytes.
        EXPECT_EQ(found[1].start, 9) << "offsets count characters, not bytes";
        EXPECT_EQ(found[2], (Occurrence { "juliet", "tr", 0, 10, 16, "Romeo and Juliet" }));
        EXPECT_EQ(found[3].slide_idx, 1);
        EXPECT_EQ(found[3].word, "roméo") << "within a slide and field, token by token";
        // The only translation says "Romeo" without the accent, and accents are not folded, so
        // "roméo" finds nothing there.
        EXPECT_EQ(find_occurrences(slides, { "roméo" }, {}, SearchScope::translation).size(), 0U);
    }

} // namespace
} // namespace vormelle::search
