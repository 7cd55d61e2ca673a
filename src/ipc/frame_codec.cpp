/*
 * Turns messages into length-prefixed frames and a byte stream back into messages. feed appends
 * bytes, and decode_available moves every complete frame from the buffer into a ready queue, which
 * next drains in arrival order. When a header announces an oversized frame, the decoder enters
 * skip mode: m_skip_remaining counts down across later feeds so that body is never buffered.
 * Frames nested too deep or not parseable are still cut from the buffer before they are dropped,
 * so the next header is always read at the right offset.
 */
#include "ipc/frame_codec.h"

#include "core/app/log_modules.h"

#include <algorithm>

namespace vormelle::ipc {

namespace {

    // Messages are a few levels deep; a deeper value is hostile and would exhaust the stack of the recursive code
    // that copies, prints and destroys JSON values.
    constexpr int kMaxNestingDepth = 64;

    // The deepest bracket nesting of a JSON text, ignoring brackets inside strings.
    int nesting_depth(std::string_view json)
    {
        int depth = 0;
        int deepest = 0;
        bool in_string = false;
        for (std::size_t i = 0; i < json.size(); ++i) {
            const char c = json[i];
            if (in_string) {
                // A backslash skips the next character, so an escaped quote does not end the
                // string: the text "a\"[" counts no bracket.
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    in_string = false;
            } else if (c == '"') {
                in_string = true;
            } else if (c == '[' || c == '{') {
                // Example: {"a":[1,{"b":2}]} reaches a depth of 3.
                deepest = std::max(deepest, ++depth);
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
        return deepest;
    }

} // namespace

std::optional<std::string> encode_frame(const Message& message)
{
    // Compact text without indentation, so the size checked here is exactly the body that is sent.
    const std::string body = message.dump(-1, ' ', false, Message::error_handler_t::replace);
    if (body.size() > kMaxFrameSize) {
        pipe_log()->warn("Pipe message of {} bytes exceeds the {} byte limit; not sent", body.size(), kMaxFrameSize);
        return std::nullopt;
    }
    const auto size = static_cast<std::uint32_t>(body.size());
    std::string frame;
    frame.reserve(kFrameHeaderSize + body.size());
    // Big-endian length: a 300-byte body gives the header bytes 00 00 01 2C.
    frame.push_back(static_cast<char>((size >> 24) & 0xff));
    frame.push_back(static_cast<char>((size >> 16) & 0xff));
    frame.push_back(static_cast<char>((size >> 8) & 0xff));
    frame.push_back(static_cast<char>(size & 0xff));
    frame += body;
    return frame;
}

void FrameDecoder::feed(std::string_view bytes)
{
    // The unread rest of an oversized body from an earlier feed is discarded before anything is
    // buffered.
    if (m_skip_remaining > 0) {
        const std::size_t skipped = std::min(m_skip_remaining, bytes.size());
        m_skip_remaining -= skipped;
        bytes.remove_prefix(skipped);
    }
    m_buffer.append(bytes);
    decode_available();
}

std::optional<Message> FrameDecoder::next()
{
    if (m_ready.empty())
        return std::nullopt;
    Message message = std::move(m_ready.front());
    m_ready.pop_front();
    return message;
}

void FrameDecoder::decode_available()
{
    std::size_t offset = 0;
    // offset collects every consumed byte, so the buffer is erased once at the end instead of once
    // per frame; decoding stops while a skip is pending.
    while (m_skip_remaining == 0 && m_buffer.size() - offset >= kFrameHeaderSize) {
        const auto* header = reinterpret_cast<const unsigned char*>(m_buffer.data() + offset);
        const std::size_t size = (std::size_t { header[0] } << 24) | (std::size_t { header[1] } << 16)
            | (std::size_t { header[2] } << 8) | std::size_t { header[3] };
        if (size > kMaxFrameSize) {
            pipe_log()->warn("Dropped pipe frame of {} bytes: larger than the {} byte limit", size, kMaxFrameSize);
            ++m_dropped;
            offset += kFrameHeaderSize;
            // Only the part of the oversized body that is already buffered is consumed here; later
            // feeds skip the rest. Example: 20 MiB announced with 1 MiB buffered leaves 19 MiB to
            // skip.
            const std::size_t available = std::min(size, m_buffer.size() - offset);
            offset += available;
            m_skip_remaining = size - available;
            continue;
        }
        // An incomplete body waits for more bytes; its header stays buffered and is read again on
        // the next feed.
        if (m_buffer.size() - offset - kFrameHeaderSize < size)
            break;
        const std::string_view body(m_buffer.data() + offset + kFrameHeaderSize, size);
        // offset moves past the frame before the checks, so a dropped frame is still consumed.
        offset += kFrameHeaderSize + size;
        if (nesting_depth(body) > kMaxNestingDepth) {
            ++m_dropped;
            pipe_log()->error("Dropped pipe frame of {} bytes: nested deeper than {} levels", size, kMaxNestingDepth);
            continue;
        }
        try {
            m_ready.push_back(Message::parse(body));
        } catch (const std::exception& error) {
            ++m_dropped;
            pipe_log()->error("Dropped malformed pipe frame of {} bytes: {}", size, error.what());
        }
    }
    m_buffer.erase(0, offset);
}

} // namespace vormelle::ipc
