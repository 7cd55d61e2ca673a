#pragma once

#include "core/projection/projection_look.h"
#include "show/show_settings.h"

namespace vormelle {

// The projection look the show settings describe, with `effective_font_size` (the font size of the slide on
// screen, its offset included). The one place where settings become what the projection is sent.
ProjectionLook projection_look(const ShowSettings& settings, int effective_font_size);

} // namespace vormelle
