/*
 * Checks read_ordered_json against nlohmann's ordered_json parser, which serves as the reference.
 * Text that parses must give the same members in the same order, the same value for repeated keys
 * and the same numbers and strings. Text that fails must throw a library exception with exactly
 * the library's message. object_with_repeated_keys builds the large, duplicated-key objects that
 * both readers must agree on.
 */
#include "core/project/ordered_json_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace vormelle {
namespace {

    // Members enough that the reader indexes the object's keys rather than scanning them, each key given twice.
    std::string object_with_repeated_keys(int members)
    {
        // Worked example for 2 members: {"k2":2,"k1":1,"k2":1002,"k1":1001}. Each key appears once
        // per round, and the second round adds 1000 to the value.
        std::string text = "{";
        for (int round = 0; round < 2; ++round) {
            for (int member = members; member > 0; --member) {
                // The size check leaves out the comma only before the first member, while the text
                // is still just "{".
                if (text.size() > 1)
                    text += ",";
                text += "\"k" + std::to_string(member) + "\":" + std::to_string(round * 1000 + member);
            }
        }
        return text + "}";
    }

    // The library's own ordered reading is the reference: same members in the same order, same value for a repeated
    // key, same numbers and strings.
    TEST(OrderedJsonReader, ReadsWhatTheLibraryReads)
    {
        const struct {
            const char* name;
            std::string text;
        } cases[] = {
            { "members in the text's order", R"({"z": 1, "a": {"y": [1, 2, {"b": null}], "c": true}, "m": "x"})" },
            { "a repeated key keeps its first place and its last value", R"({"a": 1, "b": 2, "a": {"c": 3}})" },
            { "a repeated key in a large object", object_with_repeated_keys(40) },
            { "repeated keys in nested large objects",
                "{\"outer\": " + object_with_repeated_keys(20) + ", \"list\": [" + object_with_repeated_keys(30)
                    + ", []], \"outer\": " + object_with_repeated_keys(18) + "}" },
            { "numbers of every kind",
                R"([0, -0, 42, -7, 18446744073709551615, 18446744073709551616, -9223372036854775809, 1.5e3, -0.0])" },
            { "escapes and non-ASCII text", R"({"é": "\u00e9\ud83c\udfad\n\t\"\\/", "": ""})" },
            { "scalars at the top", "  \"only\"  " },
            { "empty containers", R"({"a": {}, "b": [], "c": [[], {}]})" },
            { "numbers at the edges of their types",
                R"([9223372036854775807, -9223372036854775808, 0.1e1, 1E+2, 1e-2, 5e-324, 1e-400, -1.7976931348623157e308])" },
            { "escapes of every kind",
                R"(["\b\f\n\r\t\/", "\u0000", "\u007f\u0080\u07FF\u0800\uFFFF", "\uD800\uDC00\uDBFF\uDFFF"])" },
            { "UTF-8 of every length",
                "[\"\x7f \xc2\x80 \xe0\xa0\x80 \xed\x9f\xbf \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf\"]" },
            { "a byte-order mark and blanks of every kind",
                "\xEF\xBB\xBF \t\r\n{\"a\" :\n[ true , false , null ] }\r\n" },
            { "deep nesting", std::string(500, '[') + std::string(500, ']') },
        };
        for (const auto& test : cases) {
            const auto expected = nlohmann::ordered_json::parse(test.text);
            const auto read = read_ordered_json(test.text);
            // dump() compares the serialised text, which catches any change in member order or
            // number form, while == compares the values themselves.
            EXPECT_EQ(read.dump(), expected.dump()) << test.name;
            EXPECT_EQ(read, expected) << test.name;
        }
    }

    TEST(OrderedJsonReader, FailsAsTheLibraryFails)
    {
        const std::string cases[] = {
            "",
            "{",
            R"({"a": 1,})",
            R"({"a" 1})",
            "[1, 2",
            R"({"a": tru})",
            "{} trailing",
            "\"\xff\"",
            "\"control \x01 character\"",
            R"("\ud800 lone surrogate")",
            "01",
            "-",
            "1.",
            "1e",
            ".5",
            "+1",
            "1e400",
            "-1e400",
            "truex",
            "[1 2]",
            "[1,]",
            R"({"a": 1 "b": 2})",
            R"({1: 2})",
            R"("\x")",
            R"("\u12")",
            R"("\udc00")",
            R"("\ud800\u0041")",
            "\"\xc0\x80\"",
            "\"\xe0\x80\x80\"",
            "\"\xed\xa0\x80\"",
            "\"\xf4\x90\x80\x80\"",
            "\"\xf5\x80\x80\x80\"",
            "\"\xc3\"",
            "\"unterminated",
            "/* comment */ 1",
            "[1] [2]",
            std::string(300, '['),
        };
        for (const std::string& text : cases) {
            std::string expected;
            try {
                // The library's result is taken first: its error message, or a "read as" text if
                // it accepted the input.
                expected = "read as " + nlohmann::ordered_json::parse(text).dump();
            } catch (const nlohmann::json::exception& error) {
                expected = error.what();
            }
            // Every case must be rejected by the library. Otherwise the expected text would not be
            // an exception message and the case would test nothing.
            ASSERT_TRUE(expected.starts_with("[json.exception.")) << text << ": " << expected;
            try {
                // Reaching ADD_FAILURE means read_ordered_json accepted text that the library
                // refused, and its dump is shown in the failure.
                ADD_FAILURE() << text << " read as " << read_ordered_json(text).dump();
            } catch (const nlohmann::json::exception& error) {
                // Messages are compared whole, so the exception id and the reported position must
                // both match the library's.
                EXPECT_EQ(error.what(), expected) << text;
            }
        }
    }

} // namespace
} // namespace vormelle
