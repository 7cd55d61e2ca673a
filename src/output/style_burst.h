#pragma once

#include "core/projection/projection_look.h"
#include "ipc/window_messages.h"

#include <vector>

namespace vormelle {

// The style burst, one window message per part in this order: the font (family, effective size, scales), the layout,
// the text style, the stage style, the frame outline shown or hidden, and the frame rectangle when one is held. The
// window holds the same records (core/projection/display_state).
std::vector<ipc::WindowMessage> style_burst_messages(const ProjectionLook& look);

} // namespace vormelle
