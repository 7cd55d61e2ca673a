#pragma once

#include "core/app/projection_window.h"

#include <optional>
#include <string>
#include <vector>

namespace vormelle {

struct CommandLineOptions {
    bool version = false;
    std::optional<int> screen;
    // A project to open or a script to import at start (a double-click, `xdg-open`); the first one given.
    std::optional<std::string> file;
};

struct CommandLineParse {
    CommandLineOptions options;
    // Set when the parser already answered (help shown, or a known option with a bad value): exit with it.
    std::optional<int> exit_status;
};

// Parses the control program's arguments: `vormelle [--screen N] [FILE]`. Arguments the parser does not know are
// ignored, never an error; the toolkit's own options and their values (`-platform xcb`, `-style fusion`) are not
// taken for the file.
// Help and parse errors are printed on standard output and standard error respectively.
CommandLineParse parse_command_line(const std::vector<std::string>& arguments);

struct ProjectionCommandLineOptions {
    int pipe_fd = -1;
    int screen = 0;
    // Empty, or no size, when not given: the window then starts with the projection look's defaults.
    std::string font;
    std::optional<int> font_size;
    // "--windowed" asks for a movable window; the projection program never runs without a window.
    ProjectionWindow window = ProjectionWindow::full_screen;
};

struct ProjectionCommandLineParse {
    ProjectionCommandLineOptions options;
    std::optional<int> exit_status;
};

// Parses "vormelle-projection --pipe-fd N --screen I [--font NAME] [--font-size N] [--windowed]". The pipe descriptor
// is required; unknown arguments are ignored.
ProjectionCommandLineParse parse_projection_command_line(const std::vector<std::string>& arguments);

} // namespace vormelle
