/*
 * Tests UnicodeRegex, whose classes and case folding follow Unicode and whose results are byte
 * spans into the UTF-8 subject. search returns optional spans per group, split and replace_all
 * work across the whole subject, and a bad pattern throws std::logic_error. One const instance is
 * searched from several threads at once.
 */
#include "core/text/unicode_regex.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace vormelle {
namespace {

    using Pieces = std::vector<std::string>;

    TEST(UnicodeRegex, WordClassesAndCaseFollowUnicode)
    {
        // '\\z' anchors at the very end, and '\\w' must take accented and CJK letters.
        const UnicodeRegex word("^\\w+\\z");
        EXPECT_TRUE(word.found_in("\u00e9t\u00e9"));
        EXPECT_TRUE(word.found_in("\u65e5\u672c\u8a9e"));
        EXPECT_FALSE(word.found_in("a-b"));
        // Case-insensitive mode folds non-ASCII letters, so 'é' and 'É' match each other.
        const UnicodeRegex caseless("^\u00e9t\u00c9$", RegexCase::insensitive);
        EXPECT_TRUE(caseless.found_in("\u00c9T\u00e9"));
    }

    TEST(UnicodeRegex, SearchReportsGroupsAsByteSpans)
    {
        const UnicodeRegex pattern("(\\w+):(x)?\\s*(.*)");
        const std::string subject = "\u00c9lodie: bonjour";
        // groups holds one optional byte span per group, with index 0 for the whole match; group()
        // slices the subject with it.
        const auto match = pattern.search(subject);
        ASSERT_TRUE(match);
        EXPECT_EQ(match->group(subject, 1), "\u00c9lodie");
        // Group 2 took no part, so it has no span, and group() returns empty text for it and for
        // group 9, which does not exist.
        EXPECT_FALSE(match->groups[2].has_value());
        EXPECT_EQ(match->group(subject, 2), "");
        EXPECT_EQ(match->group(subject, 3), "bonjour");
        EXPECT_EQ(match->group(subject, 9), "") << "a group the pattern does not have";
        // A start offset past the end gives no match instead of an error.
        EXPECT_FALSE(pattern.search(subject, subject.size() + 1));
    }

    TEST(UnicodeRegex, SplitLikeAScriptingLanguage)
    {
        // Empty pieces are kept at both ends and between adjacent separators, and a lookbehind
        // keeps the punctuation on the left piece.
        EXPECT_EQ(UnicodeRegex("\\n\\s*\\n").split("a\n \n\nb\n\nc"), (Pieces { "a", "b", "c" }));
        EXPECT_EQ(UnicodeRegex(",").split(",a,,b,"), (Pieces { "", "a", "", "b", "" }));
        EXPECT_EQ(UnicodeRegex("(?<=[.!?\\x{2026}])\\s+").split("Oui. Non\u2026  Bon"),
            (Pieces { "Oui.", "Non\u2026", "Bon" }));
        EXPECT_EQ(UnicodeRegex("(?=-\")").split("a-\"b-\"c"), (Pieces { "a", "-\"b", "-\"c" }))
            << "empty matches cut between characters";
        // An empty match cannot cut inside a multi-byte character, so 'é' stays whole; empty input
        // gives one empty piece.
        EXPECT_EQ(UnicodeRegex("x*").split("\u00e9"), (Pieces { "\u00e9" }));
        EXPECT_EQ(UnicodeRegex(",").split(""), Pieces { "" });
    }

    TEST(UnicodeRegex, ReplaceAllIsLiteralAndSeesTheWholeSubject)
    {
        // The lookbehind sees the character before each match in the full subject. The replacement
        // is literal, so '$1' and the backslash are copied as written, and empty matches insert at
        // both ends and between characters.
        EXPECT_EQ(UnicodeRegex("(?<!\\w)\\*(?=\\S)").replace_all("*a *b* c*d", ""), "a b* c*d");
        EXPECT_EQ(UnicodeRegex("o").replace_all("foo", "$1\\"), "f$1\\$1\\");
        EXPECT_EQ(UnicodeRegex("x*").replace_all("ab", "-"), "-a-b-");
    }

    TEST(UnicodeRegex, IllFormedInputNeverFailsAMatch)
    {
        const UnicodeRegex pattern("b\\w");
        // A stray byte, a cut-off sequence and an encoded surrogate precede 'bc'; the search must
        // step past them instead of failing.
        const std::string subject = "a\xff\xc3(b\xed\xa0\x80 bc";
        const auto match = pattern.search(subject);
        ASSERT_TRUE(match);
        EXPECT_EQ(match->group(subject, 0), "bc");
        // Ill-formed bytes stay unchanged inside the pieces.
        EXPECT_EQ(UnicodeRegex("\\s+").split("a\xff b"), (Pieces { "a\xff", "b" }));
    }

    TEST(UnicodeRegex, ABadPatternIsAProgrammingError) { EXPECT_THROW(UnicodeRegex("(unclosed"), std::logic_error); }

    TEST(UnicodeRegex, ManyGroupsAndManyThreads)
    {
        std::string pattern;
        for (int group = 0; group < 20; ++group)
            pattern += "(.)";
        const UnicodeRegex many(pattern);
        const std::string subject(20, 'z');
        const auto match = many.search(subject);
        ASSERT_TRUE(match);
        // Twenty groups give 21 spans, the first being the whole match.
        EXPECT_EQ(match->groups.size(), 21u);
        EXPECT_EQ(match->group(subject, 20), "z");

        const UnicodeRegex shared("(\\d+)");
        std::vector<std::thread> threads;
        // Failures are counted across threads and checked once after join.
        std::atomic<int> failures { 0 };
        for (int thread = 0; thread < 4; ++thread) {
            threads.emplace_back([&, thread] {
                // Each thread searches different digits, so a result from another thread's search
                // would not match the expected digits.
                const std::string text = "n" + std::to_string(thread * 1000 + 7);
                for (int round = 0; round < 500; ++round) {
                    const auto found = shared.search(text);
                    if (!found || found->group(text, 1) != text.substr(1))
                        ++failures;
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(failures.load(), 0);
    }

} // namespace
} // namespace vormelle
