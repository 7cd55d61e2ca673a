/*
 * Reads the console's and the projection process's command lines with CLI11. Extras are allowed,
 * so an unknown argument is kept rather than failing the parse. On a parse error or a help request
 * CLI11's exit prints its text and its status lands in exit_status while the options keep their
 * defaults, so the caller must check exit_status before using them. Options that were not given
 * stay unset rather than zero.
 */
#include "core/app/command_line.h"

#include "core/app/version.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <CLI/CLI.hpp>

namespace vormelle {

namespace {
    // The Qt options that take a value: the console's toolkit reads them from the same command line.
    constexpr std::array<std::string_view, 14> kToolkitOptionsWithValue { "-platform", "-platformpluginpath",
        "-platformtheme", "-plugin", "-style", "-stylesheet", "-session", "-display", "-geometry", "-qwindowgeometry",
        "-qwindowtitle", "-qwindowicon", "-name", "-title" };

    // Everything after the program name but the toolkit's options and their values, reversed as CLI11 parses it.
    std::vector<std::string> own_arguments_reversed(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> own;
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            const std::string& argument = arguments[i];
            if (std::find(kToolkitOptionsWithValue.begin(), kToolkitOptionsWithValue.end(), argument)
                != kToolkitOptionsWithValue.end()) {
                // Skips the option's value too: "app -style fusion show.sproj" leaves only
                // "show.sproj"; an option given last with no value simply ends the loop.
                ++i;
                continue;
            }
            own.push_back(argument);
        }
        // CLI11's vector overload of parse takes the arguments last-first, popping from the back.
        std::reverse(own.begin(), own.end());
        return own;
    }
} // namespace

CommandLineParse parse_command_line(const std::vector<std::string>& arguments)
{
    CommandLineParse result;
    CLI::App parser { kApplicationName, kApplicationName };
    parser.allow_extras();
    parser.add_flag("--version", result.options.version, "Print the version and exit");
    // A local stands in for the option, and screen is set only when --screen was given, so its
    // absence stays distinct from display 0.
    int screen = 0;
    auto* screen_option = parser.add_option("--screen", screen, "Index of the projection display");
    std::string file;
    auto* file_option = parser.add_option("FILE", file,
        "A project to open (.sproj, .json, .sur.txt or a translator's text) or a script to import "
        "(.txt, .odt, .docx, .rtf, .html)");

    std::vector<std::string> reversed = own_arguments_reversed(arguments);
    try {
        parser.parse(reversed);
    } catch (const CLI::ParseError& error) {
        result.exit_status = parser.exit(error);
        return result;
    }
    if (screen_option->count() > 0)
        result.options.screen = screen;
    if (file_option->count() > 0)
        result.options.file = file;
    return result;
}

ProjectionCommandLineParse parse_projection_command_line(const std::vector<std::string>& arguments)
{
    ProjectionCommandLineParse result;
    CLI::App parser { "Vormelle projection window", "vormelle-projection" };
    parser.allow_extras();
    // Without --pipe-fd the parse fails and exit_status is set, as the projection window cannot
    // run without its pipe.
    parser.add_option("--pipe-fd", result.options.pipe_fd, "Descriptor of the message pipe to the control process")
        ->required();
    parser.add_option("--screen", result.options.screen, "Index of the projection display");
    parser.add_option("--font", result.options.font, "Font family");
    int font_size = 0;
    auto* size_option = parser.add_option("--font-size", font_size, "Font size in pixels");
    bool windowed = false;
    parser.add_flag("--windowed", windowed, "A movable window smaller than the display instead of full screen");

    // Reversed for CLI11, which leaves the program name last; pop_back drops it, and an empty list
    // has nothing to drop.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    if (!reversed.empty())
        reversed.pop_back();
    try {
        parser.parse(reversed);
    } catch (const CLI::ParseError& error) {
        result.exit_status = parser.exit(error);
        return result;
    }
    // Without the flag the window mode keeps its default.
    if (windowed)
        result.options.window = ProjectionWindow::windowed;
    // The size is set only when given, leaving the default in place otherwise.
    if (size_option->count() != 0)
        result.options.font_size = font_size;
    return result;
}

} // namespace vormelle
