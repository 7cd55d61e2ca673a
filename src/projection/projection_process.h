#pragma once

#include "core/app/projection_window.h"
#include "core/projection/projection_look.h"
#include "ipc/message_pipe.h"

#include <string>

namespace vormelle::projection {

// Runs the projection window until it ends: opens a borderless window covering display `screen_index` (the first
// display when the index is out of range), or with `windowed` a normal window the operator can move and resize, where
// it was left last time (else two thirds of the display, centred), showing the output laid out at the output size and
// scaled into it (`none` counts as full screen: this process always shows a window); draws what the pipe sends, and
// sends back navigation keys, frame edits and fit warnings. Returns the process exit status: 0 after quit, window
// close or a closed pipe; 1 after an unexpected error, which is printed as "Projection error: ...", logged as
// "Projection crashed" and followed by a 5 s pause so the message can be read.
int start_projection_process(ipc::MessagePipe& pipe, int screen_index = 0,
    const std::string& font_name = std::string(kDefaultFontFamily), int initial_font_size = kDefaultFontSize,
    ProjectionWindow window = ProjectionWindow::full_screen);

} // namespace vormelle::projection
