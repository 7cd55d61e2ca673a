#include "core/app/command_line.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    struct ArgumentsCase {
        const char* name;
        std::vector<std::string> arguments;
        bool version;
        std::optional<int> screen;
    };

    class CommandLine : public ::testing::TestWithParam<ArgumentsCase> { };

    TEST_P(CommandLine, ParsesKnownOptionsAndIgnoresTheRest)
    {
        std::vector<std::string> arguments { "vormelle" };
        arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
        const CommandLineParse parsed = parse_command_line(arguments);
        EXPECT_FALSE(parsed.exit_status.has_value());
        EXPECT_EQ(parsed.options.version, GetParam().version);
        EXPECT_EQ(parsed.options.screen, GetParam().screen);
    }

    INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine,
        ::testing::Values(ArgumentsCase { "none", {}, false, std::nullopt },
            ArgumentsCase { "version", { "--version" }, true, std::nullopt },
            ArgumentsCase { "unknown_before_version", { "--bogus", "--version" }, true, std::nullopt },
            ArgumentsCase { "unknown_with_value", { "--fullscreen", "yes", "--screen", "2" }, false, 2 },
            ArgumentsCase { "screen_equals", { "--screen=1" }, false, 1 },
            ArgumentsCase { "negative_screen", { "--screen", "-3" }, false, -3 },
            ArgumentsCase { "positional_junk", { "show.sproj" }, false, std::nullopt }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(CommandLine, ANonIntegerScreenIsAnError)
    {
        const CommandLineParse parsed = parse_command_line({ "vormelle", "--screen", "left" });
        ASSERT_TRUE(parsed.exit_status.has_value());
        EXPECT_NE(*parsed.exit_status, 0);
    }

} // namespace
} // namespace vormelle
