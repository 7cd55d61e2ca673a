/*
 * Tests decode_bytes, which tries UTF-8 (dropping one leading byte-order mark), then Windows-1252,
 * then Latin-1, and returns UTF-8 text from the first decoding that accepts every byte. The second
 * test runs each step alone, including the five byte values Windows-1252 leaves undefined, which
 * make it refuse the whole input.
 */
#include "import/byte_decoding.h"

#include <gtest/gtest.h>

namespace vormelle::document_import {
namespace {

    struct DecodingCase {
        const char* name;
        std::string bytes;
        std::string expected;
    };

    TEST(ByteDecoding, TakesTheFirstEncodingThatFits)
    {
        // Invalid UTF-8, whether overlong, an encoded surrogate or cut off, falls to Windows-1252.
        // One undefined byte sends the whole input to Latin-1, so even 0x80 then becomes U+0080
        // rather than the euro sign.
        const DecodingCase cases[] = {
            { "ascii", "plain", "plain" },
            { "utf-8", "Caf\xC3\xA9", "Café" },
            { "byte-order mark removed",
                "\xEF\xBB\xBF"
                "Caf\xC3\xA9",
                "Café" },
            { "only the leading mark is removed", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx" },
            { "windows-1252 letter", "Caf\xE9", "Café" },
            { "windows-1252 punctuation", "\x93quoted\x94 \x80 \x97", "“quoted” € —" },
            { "an overlong utf-8 form is not utf-8", "\xC0\xAF", "À¯" },
            { "an encoded surrogate is not utf-8", "\xED\xA0\x80", "í\xC2\xA0€" },
            { "a cut-off utf-8 sequence", "ab\xC3", "abÃ" },
            { "latin-1 for the bytes 1252 leaves undefined", "\x81\x8D\x8F\x90\x9D\xE9",
                "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC3\xA9" },
            { "one undefined byte sends everything to latin-1", "\x80\x81", "\xC2\x80\xC2\x81" },
            { "nul bytes are characters", std::string("a\0b", 3), std::string("a\0b", 3) },
            { "empty", "", "" },
        };
        for (const DecodingCase& test : cases)
            EXPECT_EQ(decode_bytes(test.bytes), test.expected) << test.name;
    }

    TEST(ByteDecoding, EachStepRefusesWhatItCannotDecode)
    {
        // A lone 0xE9 is not valid UTF-8, so the UTF-8 step declines it.
        EXPECT_FALSE(decode_utf8_with_optional_bom("\xE9"));
        EXPECT_FALSE(decode_windows_1252("ok \x9D"));
        // 0x9F is defined in Windows-1252 as 'Ÿ', while Latin-1 maps it straight to U+009F.
        EXPECT_EQ(decode_windows_1252("\x9F"), "Ÿ");
        EXPECT_EQ(decode_latin1("\x9F"), "\xC2\x9F");
        for (const unsigned char undefined : { 0x81, 0x8D, 0x8F, 0x90, 0x9D })
            EXPECT_FALSE(windows_1252_code_point(undefined)) << static_cast<int>(undefined);
        EXPECT_EQ(windows_1252_code_point(0x41), U'A');
        EXPECT_EQ(windows_1252_code_point(0xFF), U'ÿ');
    }

} // namespace
} // namespace vormelle::document_import
