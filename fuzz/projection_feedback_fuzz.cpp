// Feeds arbitrary bytes as what the projection process sends back about the frame and the fit: the frame rule
// must keep every accepted rectangle at least 100 x 50 and nothing may throw.

#include "show/show_controller.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const nlohmann::json document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded())
        return 0;
    const auto frame = vormelle::ShowController::frame_rect_from_json(document);
    if (frame && (frame->width < 100 || frame->height < 50))
        std::abort();
    vormelle::ShowController show;
    show.set_projection_frame_rect(document, { .send = true, .persist = false, .mark_project = true });
    show.set_projection_warning(document);
    static_cast<void>(show.projection_packet_for_index());
    return 0;
}
