#include "core/app/command_line.h"

#include "core/app/version.h"

#include <algorithm>

#include <CLI/CLI.hpp>

namespace vormelle {

CommandLineParse parse_command_line(const std::vector<std::string>& arguments)
{
    CommandLineParse result;
    CLI::App parser { kApplicationName, kApplicationName };
    parser.allow_extras();
    parser.add_flag("--version", result.options.version, "Print the version and exit");
    int screen = 0;
    auto* screen_option = parser.add_option("--screen", screen, "Index of the projection display");

    // CLI11 parses a reversed list of everything after the program name.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    if (!reversed.empty())
        reversed.pop_back();
    try {
        parser.parse(reversed);
    } catch (const CLI::ParseError& error) {
        result.exit_status = parser.exit(error);
        return result;
    }
    if (screen_option->count() > 0)
        result.options.screen = screen;
    return result;
}

ProjectionCommandLineParse parse_projection_command_line(const std::vector<std::string>& arguments)
{
    ProjectionCommandLineParse result;
    CLI::App parser { "Vormelle projection window", "vormelle-projection" };
    parser.allow_extras();
    parser.add_option("--pipe-fd", result.options.pipe_fd, "Descriptor of the message pipe to the control process")
        ->required();
    parser.add_option("--screen", result.options.screen, "Index of the projection display");
    parser.add_option("--font", result.options.font, "Font family");
    parser.add_option("--font-size", result.options.font_size, "Font size in pixels");
    bool windowed = false;
    parser.add_flag("--windowed", windowed, "A movable window smaller than the display instead of full screen");

    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    if (!reversed.empty())
        reversed.pop_back();
    try {
        parser.parse(reversed);
    } catch (const CLI::ParseError& error) {
        result.exit_status = parser.exit(error);
        return result;
    }
    if (windowed)
        result.options.window = ProjectionWindow::windowed;
    return result;
}

} // namespace vormelle
