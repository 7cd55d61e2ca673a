#pragma once

#include "core/projection/projection_look.h"

#include <nlohmann/json_fwd.hpp>

#include <vector>

namespace vormelle {

// The style burst, one message per part in this order: FONT_NAME, FONT_SIZE, FONT_SCALE, the layout messages
// (MAX_LINES, LANGUAGE_GAP, LINE_SPACING, TEXT_MARGIN), TEXT_FX and STAGE_TEXT_FX (maps of the text and stage style
// tables' keys, colours as lists), SHOW_FRAME or HIDE_FRAME, and FRAME_RECT when a frame is held. The projection
// reads each back into the same records (core/projection/display_state).
std::vector<nlohmann::ordered_json> style_burst_messages(const ProjectionLook& look);

// The burst's single messages, for a setter that changed only that part.
nlohmann::ordered_json font_size_message(int effective_size);
nlohmann::ordered_json font_scale_message(const ProjectionFont& font);
// `member` is one of the layout fields that have a message (projection_fields::layout_messages).
nlohmann::ordered_json layout_message(const ProjectionLayout& layout, int ProjectionLayout::*member);
nlohmann::ordered_json frame_shown_message(bool shown);
nlohmann::ordered_json frame_rect_message(const FrameRect& frame);

} // namespace vormelle
