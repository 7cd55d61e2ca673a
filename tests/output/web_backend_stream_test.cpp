// Audience event streams over real HTTP: format, changes, repeats, output commands, end at stop.

#include "http_test_client.h"
#include "output/web_backend.h"
#include "web_test_packets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vormelle {
namespace {

    using nlohmann::ordered_json;
    using ::testing::HasSubstr;
    using vormelle::testing::show_packet;
    using vormelle::testing::TestConnection;
    using Clock = std::chrono::steady_clock;

    // Interval after which an unchanged event is sent again. The repeat test waits about this
    // long, and the change test requires a push well before it.
    constexpr auto kRepeat = std::chrono::milliseconds(600);

    web::HttpServerTiming timing()
    {
        web::HttpServerTiming out;
        out.stream_repeat = kRepeat;
        out.stream_tick = std::chrono::milliseconds(50);
        return out;
    }

    // One open event stream and the events read from it in order.
    class Stream {
    public:
        Stream(int port, const std::string& target)
            : m_connection(port)
        {
            // Sends the request and reads up to the blank line that ends the head. Only those
            // bytes are parsed, then forget drops them, so later reads start at the first event.
            m_connection.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            const std::string head = m_connection.read_until("\r\n\r\n");
            const auto end = head.find("\r\n\r\n");
            m_head = testing::parse_answer(head.substr(0, end + 4));
            m_connection.forget(end + 4);
        }

        const testing::HttpAnswer& head() const { return m_head; }

        // The next whole event's raw text, or empty when none came in time.
        std::string next_raw(std::chrono::milliseconds limit = std::chrono::seconds(5))
        {
            // An event ends with a blank line. If the text read in time holds none, empty is
            // returned.
            const std::string all = m_connection.read_until("\n\n", limit);
            const auto end = all.find("\n\n");
            if (end == std::string::npos)
                return {};
            // Only this event and its two newlines are dropped, so bytes of a following event stay
            // for the next call.
            m_connection.forget(end + 2);
            return all.substr(0, end + 2);
        }

        ordered_json next(std::chrono::milliseconds limit = std::chrono::seconds(5))
        {
            const std::string raw = next_raw(limit);
            const std::string prefix = "event: message\ndata: ";
            if (!raw.starts_with(prefix))
                return nullptr;
            // Strips the prefix and the final two newlines, leaving the JSON: event:
            // message\ndata: {"a":1}\n\n gives {"a":1}. Any other text, including the empty result
            // of a timeout, gives null.
            return ordered_json::parse(raw.substr(prefix.size(), raw.size() - prefix.size() - 2));
        }

        bool closed_within(std::chrono::milliseconds limit) { return m_connection.closed_within(limit); }

    private:
        TestConnection m_connection;
        testing::HttpAnswer m_head;
    };

    class WebBackendStream : public ::testing::Test {
    protected:
        // The backend binds a port of the system's choosing and uses the 600 ms repeat.
        WebBackendStream()
            : backend(testing::web_settings(0), timing())
        {
            backend.start();
        }
        WebProjectionBackend backend;
    };

    TEST_F(WebBackendStream, StreamHeadAndWaitingStatusBeforeTheFirstPacket)
    {
        Stream stream(backend.port(), "/audience/events?lang=fr");
        EXPECT_EQ(stream.head().status, 200);
        EXPECT_EQ(stream.head().header("content-type"), "text/event-stream; charset=utf-8");
        EXPECT_EQ(stream.head().header("cache-control"), "no-store");
        EXPECT_EQ(stream.head().header("connection"), "keep-alive");
        // A stream has no content-length because its body stays open.
        EXPECT_FALSE(stream.head().has("content-length"));
        EXPECT_EQ(stream.next_raw(),
            "event: message\ndata: {\"type\":\"status\",\"state\":\"waiting\",\"message\":\"Waiting for the show to "
            "start\",\"blackout\":false,\"paused\":false}\n\n");
    }

    TEST_F(WebBackendStream, EachLanguageGetsItsLineAtTheChange)
    {
        // Streams opened after a packet get the current line at once. FR gets the first
        // translation, secondary the second, and no lang the original.
        backend.send_state(show_packet("Bonjour", "Hello", "Hallo"));
        Stream french(backend.port(), "/audience/events?lang=FR");
        Stream german(backend.port(), "/audience/events?lang=secondary");
        Stream original(backend.port(), "/audience/events");
        EXPECT_EQ(french.next()["text"], "Hello");
        EXPECT_EQ(german.next()["text"], "Hallo");
        EXPECT_EQ(original.next()["text"], "Bonjour");

        const auto changed_at = Clock::now();
        backend.send_state(show_packet("Au revoir", "Goodbye", "Tschüss", 1));
        const auto event = french.next();
        EXPECT_LT(Clock::now() - changed_at, kRepeat); // pushed at the change, not at the repeat
        EXPECT_EQ(event["type"], "subtitle");
        EXPECT_EQ(event["text"], "Goodbye");
        EXPECT_EQ(event["language"], "fr");
        EXPECT_EQ(event["label"], "FR");
        EXPECT_EQ(event["slide_index"], 1);
        EXPECT_EQ(event["show_title"], "Rosa & Co");
        EXPECT_EQ(german.next()["text"], "Tschüss");
        // Three open streams count as three audience clients.
        EXPECT_EQ(backend.audience_client_count(), 3);
    }

    TEST_F(WebBackendStream, AnUnchangedScreenIsRepeatedAfterTheInterval)
    {
        backend.send_state(show_packet("Bonjour", "Hello"));
        Stream stream(backend.port(), "/audience/events?lang=fr");
        const std::string first = stream.next_raw();
        const auto first_at = Clock::now();
        const std::string repeat = stream.next_raw();
        // The repeat matches the first event byte for byte, and arriving up to 100 ms early is
        // accepted.
        EXPECT_EQ(repeat, first);
        EXPECT_GE(Clock::now() - first_at, kRepeat - std::chrono::milliseconds(100));
    }

    TEST_F(WebBackendStream, OutputCommandsReachThePhones)
    {
        backend.send_state(show_packet("Bonjour", "Hello"));
        Stream stream(backend.port(), "/audience/events?lang=fr");
        EXPECT_EQ(stream.next()["state"], "live");

        // Each output command pushes one event, in order. Pause keeps the text, blackout empties
        // it, resume brings it back, and panic_black gives blackout again.
        backend.pause();
        auto event = stream.next();
        EXPECT_EQ(event["state"], "paused");
        EXPECT_EQ(event["paused"], true);
        EXPECT_EQ(event["text"], "Hello"); // a pause keeps the line on the phones

        backend.blackout();
        event = stream.next();
        EXPECT_EQ(event["state"], "blackout");
        EXPECT_EQ(event["blackout"], true);
        EXPECT_EQ(event["text"], "");
        EXPECT_EQ(backend.snapshot()["composed_text"], "");
        EXPECT_EQ(backend.snapshot()["lines"][1]["text"], "Hello"); // the blocks still hold the slide

        backend.resume();
        event = stream.next();
        EXPECT_EQ(event["state"], "live");
        EXPECT_EQ(event["text"], "Hello");

        backend.panic_black();
        EXPECT_EQ(stream.next()["state"], "blackout");
    }

    TEST_F(WebBackendStream, ABlackSlideSendsEmptyTextWithBlackout)
    {
        auto packet = show_packet("", "", "");
        packet.is_black_slide = true;
        backend.send_state(packet);
        Stream stream(backend.port(), "/audience/events?lang=original");
        auto event = stream.next();
        // With no text at all no language is on offer: the phones wait.
        EXPECT_EQ(event["state"], "waiting");
        EXPECT_EQ(event["message"], "No audience subtitle language is available");

        // A black slide with text still sends a subtitle event, but with empty text and blackout
        // true. output_state stays normal because no blackout command was given.
        packet = show_packet("Noir", "Black");
        packet.is_black_slide = true;
        backend.send_state(packet);
        auto black = stream.next();
        EXPECT_EQ(black["type"], "subtitle");
        EXPECT_EQ(black["state"], "blackout");
        EXPECT_EQ(black["blackout"], true);
        EXPECT_EQ(black["text"], "");
        EXPECT_EQ(backend.snapshot()["output_state"], "normal");
    }

    TEST_F(WebBackendStream, AudienceModeOffSendsTheDisabledStatus)
    {
        backend.send_state(show_packet("Bonjour", "Hello"));
        Stream stream(backend.port(), "/audience/events?lang=fr");
        stream.next();
        // Switching audience mode off pushes a disabled status to the streams already open.
        backend.set_audience_settings(false);
        auto event = stream.next();
        EXPECT_EQ(event["state"], "disabled");
        EXPECT_EQ(event["message"], "Audience Mode is disabled");
    }

    TEST_F(WebBackendStream, StopEndsEveryStreamAtOnce)
    {
        Stream first(backend.port(), "/audience/events?lang=fr");
        Stream second(backend.port(), "/audience/events?lang=de");
        first.next();
        second.next();
        backend.stop();
        // 250 ms is well under the 600 ms repeat, so the streams must close at stop, not at some
        // later send.
        EXPECT_TRUE(first.closed_within(std::chrono::milliseconds(250)));
        EXPECT_TRUE(second.closed_within(std::chrono::milliseconds(250)));
    }

    TEST_F(WebBackendStream, AClosedStreamLeavesTheAudienceCount)
    {
        {
            Stream stream(backend.port(), "/audience/events?lang=fr");
            stream.next();
            EXPECT_EQ(backend.audience_client_count(), 1);
        }
        // Leaving the block closes the connection, and the server may notice only later, so the
        // count is polled for up to three seconds.
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while (backend.audience_client_count() != 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(backend.audience_client_count(), 0);
        EXPECT_EQ(backend.projection_client_count(), 1);
    }

} // namespace
} // namespace vormelle
