/*
 * Tests HTML escaping, with a mode that leaves quotes alone, and the single hex digit decoder.
 */
#include "core/text/escaping.h"

#include <gtest/gtest.h>

namespace vormelle::text {
namespace {

    TEST(Escaping, MarkupCharactersBecomeReferences)
    {
        // Both quote kinds become references along with '&', '<' and '>'; letters outside ASCII
        // are never escaped.
        EXPECT_EQ(html_escape("<a href='x'>&\"</a>"), "&lt;a href=&#x27;x&#x27;&gt;&amp;&quot;&lt;/a&gt;");
        EXPECT_EQ(html_escape("{\"t\":\"l'été <b>\"}", Quotes::kept), "{\"t\":\"l'été &lt;b&gt;\"}")
            << "JSON inside a script block keeps its quotes";
        EXPECT_EQ(html_escape("Grüße"), "Grüße");
        EXPECT_EQ(html_escape(""), "");
    }

    TEST(Escaping, HexDigitValues)
    {
        const struct {
            char character;
            int value;
        } cases[] { { '0', 0 }, { '9', 9 }, { 'a', 10 }, { 'F', 15 }, { 'g', -1 }, { 'G', -1 }, { ' ', -1 },
            { '/', -1 }, { ':', -1 }, { '@', -1 }, { '`', -1 }, { '\xc3', -1 } };
        for (const auto& test : cases)
            EXPECT_EQ(hex_digit_value(test.character), test.value) << test.character;
    }

} // namespace
} // namespace vormelle::text
