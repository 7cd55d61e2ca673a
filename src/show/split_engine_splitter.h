#pragma once

#include "show/show_controller.h"

namespace vormelle {

// The split engine as the controller's slide splitter: the text after a split at the cursor is cut by smart_split
// with the show's split settings in force, exactly as an import cuts a script. Every program that makes a controller
// for a real show attaches it; without it a split always gives two slides.
SlideSplitter split_engine_splitter();

// Attaches split_engine_splitter() to `show`.
void attach_split_engine(ShowController& show);

} // namespace vormelle
