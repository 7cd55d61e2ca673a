#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vormelle::ipc {

using Message = nlohmann::ordered_json;

// A frame is a 4-byte big-endian length followed by that many bytes of UTF-8 JSON text.
inline constexpr std::size_t kFrameHeaderSize = 4;
inline constexpr std::size_t kMaxFrameSize = 16 * 1024 * 1024;

// The frame for `message`, or nothing when its JSON text exceeds kMaxFrameSize. Invalid UTF-8 inside strings is
// replaced by U+FFFD, so encoding never throws.
std::optional<std::string> encode_frame(const Message& message);

// Turns a byte stream into messages. An oversized frame is skipped without being buffered, and a frame that is not
// valid JSON is dropped; both leave one log line and the stream goes on with the next frame.
class FrameDecoder {
public:
    void feed(std::string_view bytes);
    // The next complete message, in order.
    std::optional<Message> next();
    bool has_message() const { return !m_ready.empty(); }
    // Frames dropped so far (oversized or malformed).
    std::size_t dropped_frames() const { return m_dropped; }
    // Bytes of an unfinished frame are waiting: an end of stream now cuts a message short.
    bool in_partial_frame() const { return !m_buffer.empty() || m_skip_remaining > 0; }

private:
    void decode_available();

    std::string m_buffer;
    std::size_t m_skip_remaining = 0;
    std::deque<Message> m_ready;
    std::size_t m_dropped = 0;
};

} // namespace vormelle::ipc
