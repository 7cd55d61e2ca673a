#pragma once

#include "ipc/message_pipe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace vormelle::testing {

// A real socket pair: the control end goes to the code under test, the peer end stands for the projection process
// and reads what was sent, in order.
struct PipePair {
    PipePair()
    {
        auto [control_end, peer_end] = ipc::make_message_pipe_pair();
        control = std::shared_ptr<ipc::MessagePipe>(std::move(control_end));
        peer = std::move(peer_end);
    }

    // Every message that arrives within `quiet` of the previous one (the first may take up to a second).
    std::vector<nlohmann::ordered_json> drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(150))
    {
        std::vector<nlohmann::ordered_json> messages;
        auto wait = std::chrono::milliseconds(1000);
        for (;;) {
            ipc::Received received = peer->receive_for(wait);
            if (received.status != ipc::ReceiveStatus::message)
                return messages;
            messages.push_back(std::move(received.message));
            wait = quiet;
        }
    }

    // Nothing arrives within `quiet`.
    bool silent(std::chrono::milliseconds quiet = std::chrono::milliseconds(150))
    {
        return peer->receive_for(quiet).status != ipc::ReceiveStatus::message;
    }

    std::shared_ptr<ipc::MessagePipe> control;
    std::unique_ptr<ipc::MessagePipe> peer;
};

// The key of a map message ("FONT_SIZE"), "type:<type>" for typed messages, or the text of a bare string.
inline std::string message_key(const nlohmann::ordered_json& message)
{
    if (message.is_string())
        return "\"" + message.get<std::string>() + "\"";
    if (message.is_object() && message.contains("type"))
        return "type:" + message["type"].get<std::string>();
    if (message.is_object() && !message.empty())
        return message.begin().key();
    return message.dump();
}

inline std::vector<std::string> message_keys(const std::vector<nlohmann::ordered_json>& messages)
{
    std::vector<std::string> keys;
    for (const auto& message : messages)
        keys.push_back(message_key(message));
    return keys;
}

} // namespace vormelle::testing
