/*
 * Checks how WindowPipeBackend turns output commands into messages on a control pipe and how it
 * reports its status. Without a pipe it stays stopped and drops every command. With a pipe it is
 * ready in local mode and writes each command in call order; restore_held replays the last slide
 * before the held state, packets lacking a timestamp get one, and a closed peer becomes an error
 * status rather than an exception. Each test builds its own PipePair and mutex, and drain()
 * returns what the backend has written so far.
 */
#include "output/projection_packet.h"
#include "output/window_backend.h"
#include "pipe_peer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vormelle::testing {
namespace {

    using ::testing::ElementsAre;

    // Only slide_number and timestamp are set; the empty default timestamp lets a test see the
    // backend stamp the packet itself.
    ProjectionPacket packet(int slide_number, std::string timestamp = {})
    {
        ProjectionPacket made;
        made.slide_number = slide_number;
        made.timestamp = std::move(timestamp);
        return made;
    }

    TEST(WindowPipeBackend, WithoutAPipeItIsNeverReadyAndSendsNothing)
    {
        std::recursive_mutex pipe_lock;
        // Built with the mutex alone, so there is no pipe, and start() below still leaves it
        // neither ready nor running.
        WindowPipeBackend backend(pipe_lock);
        backend.start();
        const OutputBackendStatus status = backend.get_status();
        EXPECT_FALSE(status.ready);
        EXPECT_FALSE(status.running);
        EXPECT_EQ(status.mode, "stopped");
        EXPECT_EQ(status.backend_name, "window");
        EXPECT_NO_THROW(backend.send_state(packet(0, "x")));
        EXPECT_NO_THROW(backend.blackout());
        // A packet sent with no pipe is not recorded, so the last timestamp stays empty.
        EXPECT_EQ(backend.get_status().last_packet_timestamp, "");
    }

    TEST(WindowPipeBackend, SendsEachCommandInItsWireFormInOrder)
    {
        PipePair pipes;
        std::recursive_mutex pipe_lock;
        WindowPipeBackend backend(pipe_lock, pipes.control);
        // Passing a pipe makes it ready in local mode at construction, with no start() call.
        EXPECT_TRUE(backend.get_status().ready);
        EXPECT_EQ(backend.get_status().mode, "local");
        backend.send_state(packet(3, "2026-01-02T03:04:05.006Z"));
        backend.pause();
        backend.resume();
        backend.blackout();
        backend.panic_black();
        backend.set_live_lock(true);
        // stop writes the quit message last, and afterwards the status reads as stopped.
        backend.stop();
        const auto messages = pipes.drain();
        // Seven calls give seven messages in call order; pause, resume, blackout and panic_black
        // all share the output_state type and differ only in their state field.
        EXPECT_THAT(message_keys(messages),
            ElementsAre("type:projection_state", "type:output_state", "type:output_state", "type:output_state",
                "type:output_state", "type:set_live_lock", "type:quit"));
        ASSERT_EQ(messages.size(), 7U);
        EXPECT_EQ(messages[0]["packet"]["slide_number"], 3);
        EXPECT_EQ(messages[1]["state"], "paused");
        EXPECT_EQ(messages[2]["state"], "normal");
        EXPECT_EQ(messages[3]["state"], "blackout");
        EXPECT_EQ(messages[4]["state"], "panic_black");
        EXPECT_EQ(messages[5]["enabled"], true);
        // Every message written must be one that ipc::read_window_message accepts, so the window
        // side can parse all of them.
        for (const auto& message : messages)
            EXPECT_TRUE(ipc::read_window_message(message).has_value()) << message.dump();
        const OutputBackendStatus status = backend.get_status();
        // The last packet's timestamp is kept after stop, even though running and ready are
        // cleared.
        EXPECT_EQ(status.last_packet_timestamp, "2026-01-02T03:04:05.006Z");
        EXPECT_FALSE(status.running);
        EXPECT_FALSE(status.ready);
        EXPECT_EQ(status.mode, "stopped");
    }

    TEST(WindowPipeBackend, AWindowStartedInAHeldStateGetsTheLastSlideThenTheState)
    {
        PipePair pipes;
        std::recursive_mutex pipe_lock;
        WindowPipeBackend backend(pipe_lock, pipes.control);
        backend.restore_held(ipc::WindowOutput::paused);
        // With no slide sent yet, restore_held writes only the state.
        EXPECT_THAT(message_keys(pipes.drain()), ElementsAre("type:output_state")) << "no slide sent yet";
        backend.send_state(packet(4));
        backend.send_state(packet(5));
        backend.pause();
        // Discards the messages from the sends and the pause, so the next drain holds only what
        // restore_held writes.
        pipes.drain();
        backend.restore_held(ipc::WindowOutput::paused);
        const auto messages = pipes.drain();
        EXPECT_THAT(message_keys(messages), ElementsAre("type:projection_state", "type:output_state"));
        ASSERT_EQ(messages.size(), 2U);
        // The replayed slide is the most recent one (5, not 4), and it comes before the state
        // message.
        EXPECT_EQ(messages[0]["packet"]["slide_number"], 5);
        EXPECT_EQ(messages[1]["state"], "paused");
    }

    TEST(WindowPipeBackend, APacketWithoutTimestampIsStampedToTheSecondInUtc)
    {
        PipePair pipes;
        std::recursive_mutex pipe_lock;
        WindowPipeBackend backend(pipe_lock, pipes.control);
        // Without a timestamp the packet is stamped by the backend in UTC to whole seconds, in the
        // form YYYY-MM-DDTHH:MM:SSZ.
        backend.send_state(packet(1));
        const std::string stamp = backend.get_status().last_packet_timestamp;
        EXPECT_THAT(stamp, ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"));
    }

    TEST(WindowPipeBackend, AClosedPipeIsAStatusNotAnException)
    {
        PipePair pipes;
        std::recursive_mutex pipe_lock;
        WindowPipeBackend backend(pipe_lock, pipes.control);
        // Dropping the peer closes the reading end of the pipe.
        pipes.peer.reset();
        // The writer notices the closed peer on its first write; keep sending until the pipe reports it.
        for (int attempt = 0; attempt < 50 && backend.get_status().ready; ++attempt) {
            EXPECT_NO_THROW(backend.send_state(packet(attempt)));
            // Waiting up to 20 ms per send gives the writer time to hit the closed peer; with at
            // most 50 attempts the loop is bounded at about a second.
            pipes.control->flush(std::chrono::milliseconds(20));
        }
        const OutputBackendStatus status = backend.get_status();
        EXPECT_FALSE(status.ready);
        EXPECT_TRUE(status.error);
        // The error is reported with this exact text, not as a thrown exception.
        EXPECT_EQ(status.last_error, "Projection pipe is closed");
        // Once the pipe is closed, further commands still return without throwing.
        EXPECT_NO_THROW(backend.pause());
        EXPECT_NO_THROW(backend.panic_black());
        EXPECT_NO_THROW(backend.stop());
    }

} // namespace
} // namespace vormelle::testing
