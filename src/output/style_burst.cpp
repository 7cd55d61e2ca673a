/*
 * Builds the style burst as typed window messages, one per look part, with SetFrame appended only
 * when the look holds a frame rectangle.
 */
#include "output/style_burst.h"

namespace vormelle {

std::vector<ipc::WindowMessage> style_burst_messages(const ProjectionLook& look)
{
    std::vector<ipc::WindowMessage> messages { ipc::SetFont { look.font }, ipc::SetLayout { look.layout },
        ipc::SetTextStyle { look.style }, ipc::SetStageStyle { look.stage }, ipc::FrameOutline { look.show_frame } };
    if (look.frame_rect)
        messages.emplace_back(ipc::SetFrame { *look.frame_rect });
    return messages;
}

} // namespace vormelle
