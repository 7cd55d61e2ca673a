#pragma once

#include "core/projection/projection_look.h"
#include "show/show_settings.h"

// The one place where show settings become what the projection is sent: the look records of the style burst and
// the packet (core/projection/projection_look.h).
namespace vormelle {

// `effective_size` is the font size of the slide on screen, its offset included.
ProjectionFont projection_font(const ShowSettings& settings, int effective_size);
ProjectionLayout projection_layout(const ShowSettings& settings);
ProjectionTextStyle projection_text_style(const ShowSettings& settings);
ProjectionStageStyle projection_stage_style(const ShowSettings& settings);
ProjectionLook projection_look(const ShowSettings& settings, int effective_font_size);

} // namespace vormelle
