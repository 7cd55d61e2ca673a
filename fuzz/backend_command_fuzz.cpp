// Feeds arbitrary JSON texts to the backend command parser; the first byte chooses the receiver's flags.

#include "ipc/older_messages.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vormelle;
    // An empty input has no flag byte, so it is skipped before data[0] is read.
    if (size == 0)
        return 0;
    // Bit 0 of the first byte sets the live lock and bit 1 marks an outside source; for example
    // 0x03 sets both, 0x02 only the source.
    const BackendCommandContext context { .current_live_locked = (data[0] & 1) != 0,
        .source_external = (data[0] & 2) != 0 };
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // With no callback and exceptions off, malformed JSON comes back as a discarded value instead
    // of throwing.
    const PipeMessage message = PipeMessage::parse(text, nullptr, false);
    if (message.is_discarded())
        return 0;
    const BackendCommand command = parse_backend_command(message, context);
    if (command.name.empty() || !command.payload.is_object())
        std::abort();
    // While locked, an outside set-live-lock command must come out with enabled true, so an
    // outside sender can never lift the lock.
    if (command.name == CMD_SET_LIVE_LOCK && context.source_external && context.current_live_locked
        && !command.payload["enabled"].get<bool>())
        std::abort();
    return 0;
}
