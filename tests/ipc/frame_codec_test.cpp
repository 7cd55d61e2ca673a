/*
 * Tests the pipe frame format: encode_frame turns a Message into a four-byte big-endian length and
 * its JSON text, or gives nothing when the frame would pass kMaxFrameSize. FrameDecoder takes
 * bytes in any split through feed and hands back whole messages through next. Malformed, oversized
 * and too deeply nested frames are counted by dropped_frames and logged, and decoding goes on with
 * the frame after them.
 */
#include "ipc/frame_codec.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vormelle::ipc {
namespace {

    // Builds a frame header by hand, most significant byte first; for 16 the bytes are 0, 0, 0,
    // 16.
    std::string header(std::uint32_t size)
    {
        return { static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
            static_cast<char>(size) };
    }

    TEST(FrameCodec, FrameIsBigEndianLengthThenJson)
    {
        const auto frame = encode_frame(Message { { "FONT_SIZE", 52 } });
        ASSERT_TRUE(frame);
        // The JSON text {"FONT_SIZE":52} is 16 bytes long, so the header must carry 16.
        EXPECT_EQ(*frame, header(16) + R"({"FONT_SIZE":52})");
    }

    TEST(FrameCodec, InvalidUtf8IsReplacedNotThrown)
    {
        const auto frame = encode_frame(Message(std::string("a\xff")));
        ASSERT_TRUE(frame);
        FrameDecoder decoder;
        decoder.feed(*frame);
        // The trailing invalid byte must come back as the three bytes of the UTF-8 replacement
        // character after a round trip through the decoder.
        EXPECT_EQ(decoder.next(), Message("a\xEF\xBF\xBD"));
    }

    TEST(FrameCodec, MessagesSplitAnywhereArriveWholeAndInOrder)
    {
        std::string stream;
        const std::vector<Message> sent { "NEXT_SLIDE", Message { { "CMD", "QUIT" } },
            Message::array({ 1, 2.5, nullptr }), Message("é\n") };
        for (const auto& message : sent)
            stream += *encode_frame(message);
        // Chunk sizes run 1, 4, 7 and so on up to the stream length, so headers and bodies are cut
        // at many offsets; substr shortens the last chunk at the end of the stream.
        for (std::size_t chunk = 1; chunk <= stream.size(); chunk += 3) {
            FrameDecoder decoder;
            std::vector<Message> received;
            for (std::size_t offset = 0; offset < stream.size(); offset += chunk) {
                decoder.feed(std::string_view(stream).substr(offset, chunk));
                // Drains every complete message after each feed, since one chunk can finish
                // several frames.
                while (auto message = decoder.next())
                    received.push_back(*message);
            }
            EXPECT_EQ(received, sent) << "chunk " << chunk;
            // No bytes may be left waiting once the whole stream has been fed.
            EXPECT_FALSE(decoder.in_partial_frame());
        }
    }

    TEST(FrameCodec, MalformedFrameIsDroppedWithALogLineAndTheStreamGoesOn)
    {
        testing::LogCapture logs;
        FrameDecoder decoder;
        // Three bad frames come first: five bytes that are not JSON, an empty body, and a two-byte
        // body that is not a complete value; each length is still honoured, so the good frame
        // after them is found.
        decoder.feed(header(5) + "{nope" + header(0) + header(2) + std::string("\"\xff") + *encode_frame("after"));
        EXPECT_EQ(decoder.next(), Message("after"));
        EXPECT_FALSE(decoder.next());
        EXPECT_EQ(decoder.dropped_frames(), 3u);
        EXPECT_EQ(logs.count("Dropped malformed pipe frame"), 3u);
    }

    TEST(FrameCodec, OversizedFrameIsSkippedWithoutBufferingIt)
    {
        testing::LogCapture logs;
        FrameDecoder decoder;
        const std::size_t size = kMaxFrameSize + 1;
        // Only the header goes in first; the body follows in 1 MiB blocks, the last one cut to the
        // bytes still owed, and the next frame must start exactly after them.
        decoder.feed(header(static_cast<std::uint32_t>(size)));
        const std::string block(1 << 20, 'x');
        for (std::size_t sent = 0; sent < size; sent += block.size())
            decoder.feed(std::string_view(block).substr(0, std::min(block.size(), size - sent)));
        decoder.feed(*encode_frame("next"));
        EXPECT_EQ(decoder.next(), Message("next"));
        EXPECT_EQ(decoder.dropped_frames(), 1u);
        EXPECT_TRUE(logs.contains("larger than the 16777216 byte limit"));
    }

    // An oversized message is never dropped in silence, whichever end meets it: one warning with its size.
    TEST(FrameCodec, OversizedMessagesAreLoggedAsWarningsWithTheirSize)
    {
        const std::size_t size = kMaxFrameSize + 10;
        struct Case {
            const char* name;
            std::function<void()> meet;
            std::string expected;
        };
        const std::vector<Case> cases {
            { "sending",
                [] {
                    // The JSON text of a string is its characters and two quotes.
                    EXPECT_FALSE(encode_frame(Message(std::string(kMaxFrameSize + 8, 'a'))));
                },
                "WARNING ipc.pipe: Pipe message of " + std::to_string(size)
                    + " bytes exceeds the 16777216 byte "
                      "limit; not sent" },
            { "receiving",
                [&] {
                    FrameDecoder decoder;
                    decoder.feed(header(static_cast<std::uint32_t>(size)));
                    // The header alone is enough for the decoder to drop the frame, before any
                    // body byte arrives.
                    EXPECT_EQ(decoder.dropped_frames(), 1u);
                },
                "WARNING ipc.pipe: Dropped pipe frame of " + std::to_string(size)
                    + " bytes: larger than the 16777216 byte limit" },
        };
        for (const auto& c : cases) {
            // A fresh capture for each case, so each count covers only that case's log lines.
            testing::LogCapture logs;
            c.meet();
            EXPECT_EQ(logs.count(c.expected), 1u) << c.name;
        }
    }

    TEST(FrameCodec, AFrameOfExactlyTheLimitIsAccepted)
    {
        // Two quotes plus kMaxFrameSize - 2 characters give a body of exactly kMaxFrameSize bytes;
        // kMaxFrameSize characters give two bytes too many and are refused.
        const std::string text(kMaxFrameSize - 2, 'a');
        const auto frame = encode_frame(Message(text));
        ASSERT_TRUE(frame);
        FrameDecoder decoder;
        decoder.feed(*frame);
        EXPECT_EQ(decoder.next(), Message(text));
        EXPECT_FALSE(encode_frame(Message(std::string(kMaxFrameSize, 'a'))));
    }

    TEST(FrameCodec, DeeplyNestedValuesAreDropped)
    {
        FrameDecoder decoder;
        // Twenty thousand bytes, well within the size limit, so the drop comes from the nesting
        // depth alone.
        const std::string deep = std::string(10000, '[') + std::string(10000, ']');
        decoder.feed(header(static_cast<std::uint32_t>(deep.size())) + deep);
        EXPECT_FALSE(decoder.next());
        EXPECT_EQ(decoder.dropped_frames(), 1u);
        const std::string brackets_in_text = "\"" + std::string(100, '[') + "\"";
        // Brackets inside a JSON string add no depth, and the decoder keeps working after the
        // dropped frame.
        decoder.feed(*encode_frame(Message::parse(brackets_in_text)));
        EXPECT_TRUE(decoder.next());
    }

} // namespace
} // namespace vormelle::ipc
