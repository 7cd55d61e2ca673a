// Feeds arbitrary datagrams to the OSC reader, as any machine that can reach the receiver's port may send them: a
// datagram either reads as a message whose address begins with "/" or is refused with a parse error, and what
// reads is looked up and described without failing.

#include "control/osc_actions.h"
#include "control/osc_in.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vormelle::control;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const OscMessage message = parse_osc_message(bytes);
        if (message.address.empty() || message.address.front() != '/')
            std::abort();
        // Every argument takes at least one tag character of the datagram.
        if (message.arguments.size() > size)
            std::abort();
        if (parse_osc_address(bytes) != message.address)
            std::abort();
        (void)action_for_address(message.address);
        (void)describe_arguments(message.arguments);
        for (const OscArgument& argument : message.arguments)
            (void)osc_integer(argument);
    } catch (const OscParseError&) {
        // Refused as the receiver refuses it: "Invalid OSC packet".
    }
    return 0;
}
