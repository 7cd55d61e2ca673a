/*
 * Tests the UTF-8 text helpers: code-point lengths and slices, validation and repair of ill-formed
 * bytes, Unicode-aware trimming and splitting, case mapping, character classes, NFC composition
 * and newline normalization. Ill-formed bytes are counted and replaced rather than rejected.
 */
#include "core/text/text.h"

#include <gtest/gtest.h>

namespace vormelle::text {
namespace {

    TEST(Text, LengthsAndSlicesCountCodePoints)
    {
        EXPECT_EQ(length("Bérénice"), 8u);
        EXPECT_EQ(length("日本語"), 3u);
        // The emoji is one code point even though it takes four bytes.
        EXPECT_EQ(length("😀a"), 2u);
        EXPECT_EQ(slice("Bérénice", 1, 4), "éré");
        EXPECT_EQ(slice("Bérénice", 5), "ice");
        // A slice starting past the end, or ending before it starts, gives empty text rather than
        // failing.
        EXPECT_EQ(slice("abc", 5, 9), "");
        EXPECT_EQ(slice("abc", 2, 1), "");
    }

    TEST(Text, InvalidUtf8NeverFailsAndIsReplaced)
    {
        const std::string bad = "a\xff\xc3"
                                "b";
        EXPECT_FALSE(is_valid_utf8(bad));
        // The stray 0xff and the cut-off lead byte 0xc3 each count as one character, and sanitize
        // turns each into one replacement character.
        EXPECT_EQ(length(bad), 4u);
        EXPECT_EQ(sanitize_utf8(bad),
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b");
        EXPECT_TRUE(is_valid_utf8("é"));
        EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80")) << "a lone surrogate";
    }

    TEST(Text, TrimsUnicodeWhiteSpace)
    {
        // No-break, ideographic and line-separator spaces are trimmed like ASCII white space.
        EXPECT_EQ(trim("\u00a0\u3000 Hamlet\t\n\u2028"), "Hamlet");
        EXPECT_EQ(trim_left("  a b "), "a b ");
        EXPECT_EQ(trim_right("  a b \u2003"), "  a b");
        EXPECT_EQ(trim("\u200b"), "\u200b") << "a zero-width space is not white space";
        EXPECT_TRUE(is_blank(" \t\r\n\u00a0"));
        EXPECT_FALSE(is_blank(" x "));
    }

    // trim() runs through the byte-level view; it must still agree with trimming each end by code points, also
    // where ill-formed bytes sit next to the white space.
    TEST(Text, TrimViewAgreesWithTrimmingEachEnd)
    {
        // Cut-off and stray multi-byte sequences sit beside spaces, so a byte-level scan that took
        // part of a sequence for white space would disagree with the code-point trims.
        const std::vector<std::string> cases { "", " ", "a", "  a b ", "\u00a0\u3000 Hamlet\t\n\u2028", "\u200b",
            "x\u2003", "\xe2\x80 ", " \x80", "\xa0 ", " \xe3\x80\x80", "\xe3\x80\x80\x80 ", "\xf0\x9f\x98\x80 " };
        for (const std::string& text : cases) {
            EXPECT_EQ(std::string(trim_view(text)), trim_right(trim_left(text))) << ::testing::PrintToString(text);
            EXPECT_EQ(trim(text), trim_right(trim_left(text))) << ::testing::PrintToString(text);
        }
    }

    TEST(Text, SplitsLinesKeepingEmptyOnes)
    {
        using Lines = std::vector<std::string>;
        EXPECT_EQ(split_lines(""), Lines { "" });
        EXPECT_EQ(split_lines("a"), Lines { "a" });
        // A trailing newline yields a final empty line, and empty text still gives one empty line.
        EXPECT_EQ(split_lines("a\n"), (Lines { "a", "" }));
        EXPECT_EQ(split_lines("\n\nb\nc"), (Lines { "", "", "b", "c" }));
        EXPECT_EQ(split_lines("a\r\nb"), (Lines { "a\r", "b" })) << "only line feeds cut";
    }

    TEST(Text, SplitsOnRunsOfWhiteSpace)
    {
        // No-break space and tab separate words like a space, while the hyphen stays inside a
        // word.
        EXPECT_EQ(split_whitespace("  Jean-Pierre\u00a0 de\tla   Tour "),
            (std::vector<std::string> { "Jean-Pierre", "de", "la", "Tour" }));
        EXPECT_TRUE(split_whitespace(" \n ").empty());
        EXPECT_EQ(join({ "a", "b", "c" }, ", "), "a, b, c");
    }

    TEST(Text, CaseMappingCoversEveryScriptWeMeet)
    {
        // Full case mapping may change length: 'ß' becomes 'SS'.
        EXPECT_EQ(to_upper("élève ñ straße"), "ÉLÈVE Ñ STRASSE");
        EXPECT_EQ(to_lower("ÉLÈVE Σ"), "élève σ");
        // capitalize upper-cases the first letter and lower-cases the rest.
        EXPECT_EQ(capitalize("jEAN"), "Jean");
        EXPECT_EQ(capitalize(""), "");
        EXPECT_TRUE(is_upper(U'É'));
        EXPECT_FALSE(is_upper(U'é'));
    }

    TEST(Text, CharacterClasses)
    {
        EXPECT_TRUE(is_word_char(U'_'));
        // Word characters follow Unicode: letters in any script, Arabic-Indic digits and the
        // underscore count, but a hyphen does not.
        EXPECT_TRUE(is_word_char(U'ж'));
        EXPECT_TRUE(is_word_char(U'٣'));
        EXPECT_FALSE(is_word_char(U'-'));
        EXPECT_TRUE(is_digit(U'٣'));
        EXPECT_FALSE(is_letter(U'3'));
    }

    TEST(Text, ComposesToNfcAndNormalizesLineEnds)
    {
        EXPECT_EQ(nfc("e\u0301"), "é");
        // An embedded NUL must not end the text early.
        EXPECT_EQ(nfc(std::string("a\0b", 3)), std::string("a\0b", 3));
        // CRLF and a lone CR both become LF.
        EXPECT_EQ(normalize_newlines("a\r\nb\rc\n"), "a\nb\nc\n");
    }

} // namespace
} // namespace vormelle::text
