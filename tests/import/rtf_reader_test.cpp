/*
 * Checks read_rtf, which turns RTF source into lines of text with emphasis written as asterisk
 * markers, paragraph and line breaks as newlines, and tabs as spaces. Each test is a table of
 * named cases run through the same EXPECT_EQ loop, and the name labels any failure. The tables
 * cover control words and groups, character escapes, skipped destinations, the file's own
 * encoding, and extreme nesting.
 */
#include "import/document_readers.h"

#include <gtest/gtest.h>

namespace vormelle::document_import {
namespace {

    // One table row: name labels a failure, rtf is the input, and expected is the whole text
    // read_rtf must return.
    struct RtfCase {
        const char* name;
        std::string rtf;
        std::string expected;
    };

    TEST(RtfReader, ReadsTextBreaksAndEmphasis)
    {
        // Blanks are collapsed and trimmed at line ends. In the delimiter case, the tab's space
        // and the second space vanish at the start of the line. The newline from \par1x comes
        // first and is dropped, which leaves "x". Source CR and LF vanish without leaving a space,
        // while \par still breaks.
        const RtfCase cases[] = {
            { "font table skipped, paragraphs", R"({\fonttbl {\f0 Arial;}}Hello\par World)", "Hello\nWorld" },
            { "line and tab", R"(a\line b\tab c)", "a\nb c" },
            { "italic group is the whole line", R"({\i word})", "*word*" },
            { "bold and italic runs", R"({\b bold} and {\i italic})", "**bold** and *italic*" },
            { "both on one run", R"(x {\b\i both} y)", "x ***both*** y" },
            { "switched off by a zero parameter", R"(\i on\i0  off)", "*on* off" },
            { "a nonzero parameter switches on", R"(\b2 strong)", "**strong**" },
            { "a group restores the flags", R"({\i a}b)", "*a*b" },
            { "one space after a control word is its delimiter", R"(\tab  two)", "two" },
            { "dashes", R"(a\emdash b\endash c)", "a—b–c" },
            { "escaped characters", R"(\{x\} \\)", "{x} \\" },
            { "other control symbols are dropped", R"(a\~b\-c\_d)", "abcd" },
            { "unknown control words are ignored", R"(\pard\plain\f0\fs24 text \unknownword12 more)", "text more" },
            { "control words end at a non-letter", R"(\par1x)", "x" },
            { "empty paragraphs collapse", R"(a\par\par\par\par b\par\par)", "a\n\nb" },
            { "a lone backslash at the end stops", "text\\", "text" },
            { "unmatched closing brace changes nothing", R"({\i a}} b)", "*a* b" },
            { "line breaks of the source are not text", "one\r\ntwo three\nfour\\par five", "onetwo threefour\nfive" },
            { "a wrapped destination is still skipped", "{\n\\fonttbl {\\f0 Arial;}}Hello", "Hello" },
            // A heading's bold set on the paragraph, outside any group, ends where the next paragraph resets the
            // character format; an italic run inside stays italic.
            { "plain resets bold and italic", R"(\b Heading\par\pard\plain Words {\i Ab.})",
                "**Heading**\nWords *Ab.*" },
            { "plain inside a group lasts to its end", R"(\b {\plain a}b)", "a**b**" },
            { "table cells are apart", R"(\trowd\intbl Orsino\cell Duke of Illyria\cell\row)",
                "Orsino\nDuke of Illyria" },
        };
        for (const RtfCase& test : cases)
            EXPECT_EQ(read_rtf(test.rtf), test.expected) << test.name;
    }

    TEST(RtfReader, DecodesHexAndUnicodeEscapes)
    {
        const RtfCase cases[] = {
            { "windows-1252 hex escape", R"(caf\'e9)", "café" },
            { "hex escape of a 1252 punctuation byte", R"(\'93q\'94)", "“q”" },
            { "unicode escape with its delimiting space", R"(\u8212 )", "—" },
            { "negative unicode parameter", R"(\u-4064?)", "\uF020" },
            { "the fallback after a unicode escape is skipped", R"(na\u239 ive)", "naïve" },
            { "a hex escape as fallback is skipped", R"(cr\u232\'e8me)", "crème" },
            { "\\uc sets the fallback length", R"(\uc2\u8212 --x)", "—x" },
            { "\\uc0 means no fallback", R"(\uc0\u8212 x)", "—x" },
            { "\\uc is scoped to its group", R"({\uc0 a}\u8212 xy)", "a—y" },
            { "a control word ends the fallback", R"(\u8212\par x)", "—\nx" },
            { "a surrogate pair", R"(\u-10179?\u-8704?)", "😀" },
            { "a lone surrogate is replaced", R"(\u-10179?x)", "\uFFFDx" },
            { "out of range", R"(\u9999999 x)", "\uFFFD" },
            { "invalid hex escape keeps the characters", R"(a\'zzb)", "azzb" },
            { "hex escape of an undefined byte", R"(a\'81b)", "a81b" },
            { "hex escape cut off at the end", R"(a\'e)", "ae" },
            { "invalid hex escape then a group", R"(\'{\i x}y)", "*x*y" },
        };
        for (const RtfCase& test : cases)
            EXPECT_EQ(read_rtf(test.rtf), test.expected) << test.name;
    }

    TEST(RtfReader, SkipsDestinationsThatHoldNoDocumentText)
    {
        // A destination word skips its whole group only when it opens that group, so \fonttbl
        // after \b is ignored and its text is shown. Groups starting with \* are skipped too,
        // while \fldrslt keeps the field's visible result.
        const RtfCase cases[] = {
            { "header tables", R"({\rtf1{\fonttbl{\f0 Times;}}{\colortbl;\red0;}{\stylesheet{\s0 Normal;}}Text})",
                "Text" },
            { "info and pictures", R"({\info{\title T}{\author A}}{\pict\pngblip 89504e47}Text)", "Text" },
            { "objects", R"({\object\objemb{\objdata 0102}}Text)", "Text" },
            { "only at the start of a group", R"({\b \fonttbl shown})", "**shown**" },
            { "ignorable destinations", R"({\*\generator Writer;}{\*\fldinst HYPERLINK x}{\fldrslt link} now)",
                "link now" },
            { "\\* inside a group is not a destination", R"({\b x\*y})", "**xy**" },
            { "skipped groups hide unicode and breaks", R"({\fonttbl\u8212 \par\'e9}after)", "after" },
            { "nested groups inside a skipped one", R"({\info{\title {\i T}}}{\i shown})", "*shown*" },
        };
        for (const RtfCase& test : cases)
            EXPECT_EQ(read_rtf(test.rtf), test.expected) << test.name;
    }

    TEST(RtfReader, DecodesTheFileBeforeScanning)
    {
        // A UTF-8 byte-order mark is dropped and the UTF-8 é is kept.
        EXPECT_EQ(read_rtf("\xEF\xBB\xBF{\\rtf1 Caf\xC3\xA9}"), "Café");
        // A lone 0xE9 byte that is not valid UTF-8 still reads as é, as in Windows-1252.
        EXPECT_EQ(read_rtf("{\\rtf1 Caf\xE9}"), "Café");
        EXPECT_EQ(read_rtf("\\\xC3\xA9x"), "x") << "a control symbol is one character, not one byte";
    }

    TEST(RtfReader, DeepAndUnbalancedGroupsAreHarmless)
    {
        // 100000 groups are opened but only 50000 are closed; groups still open at the end are no
        // error.
        const std::string deep = std::string(100000, '{') + "\\i deep" + std::string(50000, '}') + " tail";
        EXPECT_EQ(read_rtf(deep), "*deep* tail") << "the first closing brace restores the flags saved before italic";
        // Closing braces with no open group are ignored.
        EXPECT_EQ(read_rtf(std::string(1000, '}') + "x"), "x");
    }

} // namespace
} // namespace vormelle::document_import
