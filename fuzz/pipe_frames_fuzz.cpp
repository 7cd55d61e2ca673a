// Feeds arbitrary bytes to the receiving side of the projection process: the pipe frame decoder, then every decoded
// message through the older generation's command parser and the window's one path to its display state (the
// window messages, then the older generation).

#include "core/projection/display_state.h"
#include "ipc/frame_codec.h"
#include "ipc/older_messages.h"
#include "ipc/window_display.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vormelle;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ipc::FrameDecoder decoder;
    projection::DisplayState state = projection::initial_display_state({ 1920, 1080 }, "Arial", 40);
    // Uneven chunks exercise frames split across reads.
    std::size_t offset = 0;
    std::size_t chunk = 1;
    while (offset < bytes.size()) {
        decoder.feed(bytes.substr(offset, chunk));
        offset += chunk;
        chunk = chunk * 3 % 17 + 1;
        while (auto message = decoder.next()) {
            const BackendCommand command = parse_backend_command(*message, { .current_live_locked = state.live_lock });
            if (!command.payload.is_object())
                std::abort();
            ipc::apply_window_json(state, *message, { 1920, 1080 });
            const layout::Rect& frame = state.frame;
            if (frame.width < 100 || frame.height < 50 || frame.x < 0 || frame.y < 0 || frame.x + frame.width > 1920
                || frame.y + frame.height > 1080 || state.font.effective_size < 8 || state.font.effective_size > 300)
                std::abort();
        }
    }
    return 0;
}
