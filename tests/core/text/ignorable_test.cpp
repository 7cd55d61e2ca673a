/*
 * Table test of is_ignorable: blank text, '#' notes, an ellipsis, and short runs of slashes,
 * dashes or em dashes count as needing no translation; anything else does not.
 */
#include "core/text/ignorable.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    struct IgnorableCase {
        std::string text;
        bool expected;
    };

    class IsIgnorable : public ::testing::TestWithParam<IgnorableCase> { };

    TEST_P(IsIgnorable, MatchesTheNoTranslationForms)
    {
        // The streamed text names the failing row.
        EXPECT_EQ(is_ignorable(GetParam().text), GetParam().expected) << "text: \"" << GetParam().text << "\"";
    }

    // '//', '---', two em dashes and '...' are ignorable, but a single '-', '/' or em dash, four
    // dots and a mixed '-/' are text. Outer white space, including an ideographic space and one
    // trailing newline, is ignored. A second newline or a second '#' line makes it text, and a
    // leading \x1f is skipped like white space.
    INSTANTIATE_TEST_SUITE_P(Table, IsIgnorable,
        ::testing::Values(IgnorableCase { "", true }, IgnorableCase { "  \t ", true },
            IgnorableCase { "# SON: orage", true }, IgnorableCase { "...", true }, IgnorableCase { "\u2026", true },
            IgnorableCase { "//", true }, IgnorableCase { "---", true }, IgnorableCase { "\u2014\u2014", true },
            IgnorableCase { "  #note\n", true }, IgnorableCase { "\u3000...", true }, IgnorableCase { "...\n", true },
            IgnorableCase { "-", false }, IgnorableCase { "/", false }, IgnorableCase { "\u2014", false },
            IgnorableCase { "Bonjour", false }, IgnorableCase { "# one\n# two", false },
            IgnorableCase { "...\n\n", false }, IgnorableCase { "....", false }, IgnorableCase { "-/", false },
            IgnorableCase { "\x1f//", true }));

} // namespace
} // namespace vormelle
