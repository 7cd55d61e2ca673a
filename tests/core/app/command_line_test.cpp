/*
 * Checks the main program's argument parser and the projection process's argument parser. Each
 * table case puts a program name first, then parses and compares the options it gets with the
 * expected ones. A case also requires that no exit status is set. Separate tests cover input that
 * must stop with a non-zero status. Unknown options are expected to be skipped rather than
 * rejected.
 */
#include "core/app/command_line.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    // One case for the main program. file comes last and defaults to nullopt, so cases without a
    // file can leave it out.
    struct ArgumentsCase {
        const char* name;
        std::vector<std::string> arguments;
        bool version;
        std::optional<int> screen;
        std::optional<std::string> file = std::nullopt;
    };

    class CommandLine : public ::testing::TestWithParam<ArgumentsCase> { };

    TEST_P(CommandLine, ParsesKnownOptionsAndIgnoresTheRest)
    {
        // The parsers take the whole argument list, so the program name comes first and the case's
        // own arguments follow it.
        std::vector<std::string> arguments { "vormelle" };
        arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
        const CommandLineParse parsed = parse_command_line(arguments);
        // An empty exit status means parsing succeeded and the program should keep running.
        EXPECT_FALSE(parsed.exit_status.has_value());
        EXPECT_EQ(parsed.options.version, GetParam().version);
        EXPECT_EQ(parsed.options.screen, GetParam().screen);
        EXPECT_EQ(parsed.options.file, GetParam().file);
    }

    // --fullscreen=yes carries its own value, so the --screen 2 after it is still read. The -3
    // after --screen is taken as its value, not as an option. Of two bare paths, the first is the
    // file. Single-dash toolkit options such as -platform take the next word with them, so xcb and
    // offscreen never become the file.
    INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine,
        ::testing::Values(ArgumentsCase { "none", {}, false, std::nullopt },
            ArgumentsCase { "version", { "--version" }, true, std::nullopt },
            ArgumentsCase { "unknown_before_version", { "--bogus", "--version" }, true, std::nullopt },
            ArgumentsCase { "unknown_with_value", { "--fullscreen=yes", "--screen", "2" }, false, 2 },
            ArgumentsCase { "screen_equals", { "--screen=1" }, false, 1 },
            ArgumentsCase { "negative_screen", { "--screen", "-3" }, false, -3 },
            ArgumentsCase { "file", { "show.sproj" }, false, std::nullopt, "show.sproj" },
            ArgumentsCase {
                "file_with_screen", { "--screen", "1", "/shows/Play Two.odt" }, false, 1, "/shows/Play Two.odt" },
            ArgumentsCase { "file_before_screen", { "show.sproj", "--screen=0" }, false, 0, "show.sproj" },
            ArgumentsCase { "first_file_wins", { "a.sproj", "b.sproj" }, false, std::nullopt, "a.sproj" },
            ArgumentsCase { "toolkit_options_are_not_the_file",
                { "-platform", "xcb", "-style", "fusion", "show.sproj" }, false, std::nullopt, "show.sproj" },
            ArgumentsCase { "toolkit_option_alone", { "-platform", "offscreen" }, false, std::nullopt }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(CommandLine, ANonIntegerScreenIsAnError)
    {
        // left is not an integer, so parsing must stop with a failing status rather than fall back
        // to no screen.
        const CommandLineParse parsed = parse_command_line({ "vormelle", "--screen", "left" });
        ASSERT_TRUE(parsed.exit_status.has_value());
        EXPECT_NE(*parsed.exit_status, 0);
    }

    struct ProjectionArgumentsCase {
        const char* name;
        std::vector<std::string> arguments;
        int screen;
        ProjectionWindow window;
    };

    class ProjectionCommandLine : public ::testing::TestWithParam<ProjectionArgumentsCase> { };

    TEST_P(ProjectionCommandLine, ReadsTheDisplayAndHowToShowIt)
    {
        // --pipe-fd 5 is always supplied because the projection parser requires it. Each case only
        // adds display and window arguments.
        std::vector<std::string> arguments { "vormelle-projection", "--pipe-fd", "5" };
        arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
        const ProjectionCommandLineParse parsed = parse_projection_command_line(arguments);
        EXPECT_FALSE(parsed.exit_status.has_value());
        EXPECT_EQ(parsed.options.pipe_fd, 5);
        EXPECT_EQ(parsed.options.screen, GetParam().screen);
        EXPECT_EQ(parsed.options.window, GetParam().window);
    }

    // Without --windowed the window is full_screen. --windowed works before or after --screen, and
    // the unknown --fullscreen changes nothing.
    INSTANTIATE_TEST_SUITE_P(Arguments, ProjectionCommandLine,
        ::testing::Values(ProjectionArgumentsCase { "full_screen_by_default", {}, 0, ProjectionWindow::full_screen },
            ProjectionArgumentsCase { "screen", { "--screen", "1" }, 1, ProjectionWindow::full_screen },
            ProjectionArgumentsCase { "windowed", { "--screen", "0", "--windowed" }, 0, ProjectionWindow::windowed },
            ProjectionArgumentsCase {
                "windowed_first", { "--windowed", "--screen", "2" }, 2, ProjectionWindow::windowed },
            ProjectionArgumentsCase {
                "unknown_ignored", { "--fullscreen", "--screen", "1" }, 1, ProjectionWindow::full_screen }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(ProjectionCommandLine, ThePipeIsRequired)
    {
        // Only --windowed is given, so the missing --pipe-fd must make the parse fail with a
        // non-zero status.
        const ProjectionCommandLineParse parsed
            = parse_projection_command_line({ "vormelle-projection", "--windowed" });
        ASSERT_TRUE(parsed.exit_status.has_value());
        EXPECT_NE(*parsed.exit_status, 0);
    }

} // namespace
} // namespace vormelle
