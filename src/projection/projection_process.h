#pragma once

#include "core/app/projection_window.h"
#include "ipc/message_pipe.h"

#include <string>

namespace vormelle::projection {

// Runs the projection window until it ends: opens a borderless window covering display `screen_index` (the first
// display when the index is out of range), or with `windowed` a normal movable window two thirds of its size,
// centred on it (`none` counts as full screen: this process always shows a window); draws what the pipe sends, and
// sends back navigation keys, frame edits and fit warnings. Returns the process exit status: 0 after quit, window close
// or a closed pipe; 1 after an unexpected error, which is printed as "Projection error: ...", logged as "Projection
// crashed" and followed by a 5 s pause so the message can be read.
int start_projection_process(ipc::MessagePipe& pipe, int screen_index = 0, const std::string& font_name = "Arial",
    int initial_font_size = 40, ProjectionWindow window = ProjectionWindow::full_screen);

} // namespace vormelle::projection
