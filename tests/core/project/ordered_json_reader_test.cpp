#include "core/project/ordered_json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace vormelle {
namespace {

    // Members enough that the reader indexes the object's keys rather than scanning them, each key given twice.
    std::string object_with_repeated_keys(int members)
    {
        std::string text = "{";
        for (int round = 0; round < 2; ++round) {
            for (int member = members; member > 0; --member) {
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
        };
        for (const auto& test : cases) {
            const auto expected = nlohmann::ordered_json::parse(test.text);
            const auto read = read_ordered_json(test.text);
            EXPECT_EQ(read.dump(), expected.dump()) << test.name;
            EXPECT_EQ(read, expected) << test.name;
        }
    }

    TEST(OrderedJsonReader, FailsAsTheLibraryFails)
    {
        const char* cases[] = {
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
        };
        for (const char* text : cases) {
            std::string expected;
            try {
                expected = "read as " + nlohmann::ordered_json::parse(text).dump();
            } catch (const nlohmann::json::exception& error) {
                expected = error.what();
            }
            ASSERT_TRUE(expected.starts_with("[json.exception.parse_error")) << text << ": " << expected;
            try {
                ADD_FAILURE() << text << " read as " << read_ordered_json(text).dump();
            } catch (const nlohmann::json::parse_error& error) {
                EXPECT_EQ(error.what(), expected) << text;
            }
        }
    }

} // namespace
} // namespace vormelle
