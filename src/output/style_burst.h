#pragma once

#include "core/projection/projection_look.h"

#include <nlohmann/json_fwd.hpp>

#include <vector>

namespace vormelle {

// The style burst, one message per part in this order: FONT_NAME, FONT_SIZE, FONT_SCALE, the layout numbers
// (MAX_LINES, LANGUAGE_GAP, LINE_SPACING, TEXT_MARGIN), TEXT_FX and STAGE_TEXT_FX (maps of the text and stage style
// tables' keys, colours as lists), SHOW_FRAME or HIDE_FRAME, and FRAME_RECT when a frame is held. The projection
// reads each back into the same records (core/projection/display_state).
std::vector<nlohmann::ordered_json> style_burst_messages(const ProjectionLook& look);

// The single messages a setter sends when only that part changed.
nlohmann::ordered_json font_size_message(int effective_size);
nlohmann::ordered_json font_scale_message(const ProjectionFont& font);

} // namespace vormelle
