// Feeds arbitrary JSON texts to the readers of the projection pipe's message set, both directions: nothing may
// throw, and a value read as a message is written back in that message's one form, which reads as the same message.

#include "ipc/window_messages.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vormelle;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const nlohmann::ordered_json value = nlohmann::ordered_json::parse(text, nullptr, false);
    if (value.is_discarded())
        return 0;
    if (const auto message = ipc::read_window_message(value)) {
        const auto again = ipc::read_window_message(ipc::to_json(*message));
        if (!again || !(*again == *message))
            std::abort();
    }
    if (const auto message = ipc::read_control_message(value)) {
        const auto again = ipc::read_control_message(ipc::to_json(*message));
        if (!again || !(*again == *message))
            std::abort();
    }
    return 0;
}
