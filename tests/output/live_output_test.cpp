// The live output on a real pipe: what the projection window gets for a slide and for each move of the output
// state, what a new window gets in a held state, and a missing or closed pipe.
#include "output/live_output.h"

#include "ipc/window_messages.h"
#include "output/output_backend.h"
#include "output/projection_packet.h"
#include "output/window_backend.h"
#include "pipe_peer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vormelle::testing {
namespace {

    using ::testing::ElementsAre;

    // Packets differ only by slide number, which the tests read back from the window's message to
    // tell slides apart.
    ProjectionPacket numbered_packet(int slide_number)
    {
        ProjectionPacket made;
        made.slide_number = slide_number;
        return made;
    }

    // A selected backend beside the window that counts the slides it gets.
    class CountingBackend final : public OutputBackend {
    public:
        std::string name() const override { return "counting"; }
        // start and stop toggle the running flag, so get_status shows whether the manager has
        // started this backend.
        void start() override { m_running = true; }
        void stop() override { m_running = false; }
        bool is_running() const override { return m_running; }
        void send_state(const ProjectionPacket& sent) override { slides.push_back(sent.slide_number); }
        void pause() override { }
        void resume() override { }
        void blackout() override { }
        void panic_black() override { }
        void set_live_lock(bool) override { }
        OutputBackendStatus get_status() const override
        {
            OutputBackendStatus status;
            status.backend_name = name();
            status.running = m_running;
            return status;
        }

        std::vector<int> slides;

    private:
        bool m_running = false;
    };

    class LiveOutputTest : public ::testing::Test {
    protected:
        LiveOutputTest()
        {
            live.attach(pipes.control);
            // Draining after attach keeps whatever attaching wrote out of every test's expected
            // messages.
            pipes.drain();
        }

        void send(int slide_number, std::string_view role, std::string_view text)
        {
            const ProjectionPacket made = numbered_packet(slide_number);
            // LiveOutput receives the role and text along with the packet; projected_text and
            // projected_role later report them.
            live.send_slide({ made, role, text });
        }

        PipePair pipes;
        LiveOutput live;
    };

    TEST_F(LiveOutputTest, TheWindowGetsEachSlideAndTheOutputRemembersWhatItProjects)
    {
        EXPECT_TRUE(live.has_pipe());
        send(2, "stage", "Orage au loin");
        const auto messages = pipes.drain();
        // Exactly one message, described as key:value of its type.
        ASSERT_THAT(message_keys(messages), ElementsAre("type:projection_state"));
        EXPECT_EQ(messages[0]["packet"]["slide_number"], 2);
        EXPECT_EQ(live.projected_text(), "Orage au loin");
        EXPECT_EQ(live.projected_role(), "stage");
    }

    TEST_F(LiveOutputTest, TheWindowGetsTheSlideWhicheverBackendIsSelected)
    {
        const auto counting = std::make_shared<CountingBackend>();
        live.manager().register_backend(counting);
        ASSERT_TRUE(live.manager().select_backend("counting"));
        // Registered, selected and started, the counting backend receives slide 7, and the window
        // pipe still receives the same slide.
        live.manager().start();
        send(7, "normal", "Sept");
        EXPECT_THAT(counting->slides, ElementsAre(7));
        const auto messages = pipes.drain();
        ASSERT_THAT(message_keys(messages), ElementsAre("type:projection_state"));
        EXPECT_EQ(messages[0]["packet"]["slide_number"], 7);
    }

    TEST_F(LiveOutputTest, EachStateMoveReachesTheWindowAndDarknessDropsTheProjectedText)
    {
        // move points to a no-argument method, so one loop drives all four moves. wire is the
        // state name expected on the pipe, and keeps_text says whether the projected text survives
        // the move.
        struct Case {
            const char* name;
            void (LiveOutput::*move)();
            OutputState state;
            const char* wire;
            bool keeps_text;
        };
        const std::vector<Case> cases {
            { "pause", &LiveOutput::pause, OutputState::paused, "paused", true },
            { "resume", &LiveOutput::resume, OutputState::normal, "normal", true },
            { "blackout", &LiveOutput::blackout, OutputState::blackout, "blackout", false },
            { "panic black", &LiveOutput::panic_black, OutputState::panic_black, "panic_black", false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case projects a fresh slide first, so a dark state left by the previous case
            // cannot already have emptied the text.
            send(1, "stage", "Un");
            pipes.drain();
            (live.*c.move)();
            EXPECT_EQ(live.state(), c.state);
            // Only the state: resuming leaves the re-send of the slide to the caller.
            const auto messages = pipes.drain();
            ASSERT_THAT(message_keys(messages), ElementsAre("type:output_state"));
            EXPECT_EQ(messages[0]["state"], c.wire);
            // After blackout or panic black the text is empty and the role falls back to "normal".
            // After pause or resume, "Un" and "stage" stay.
            EXPECT_EQ(live.projected_text(), c.keeps_text ? "Un" : "");
            EXPECT_EQ(live.projected_role(), c.keeps_text ? "stage" : "normal");
        }
    }

    TEST_F(LiveOutputTest, ResettingTheStateTellsNoOne)
    {
        live.blackout();
        pipes.drain();
        live.reset_state(OutputState::normal);
        EXPECT_EQ(live.state(), OutputState::normal);
        EXPECT_TRUE(pipes.silent());
    }

    TEST_F(LiveOutputTest, ANewWindowInAHeldStateGetsTheHeldSlideThenTheState)
    {
        send(4, "normal", "Quatre");
        live.pause();
        pipes.drain();
        // The held slide is sent before the paused state, and only to the new pipe.
        PipePair next;
        live.replace_pipe(next.control);
        live.restore_held_window();
        const auto messages = next.drain();
        ASSERT_THAT(message_keys(messages), ElementsAre("type:projection_state", "type:output_state"));
        EXPECT_EQ(messages[0]["packet"]["slide_number"], 4);
        EXPECT_EQ(messages[1]["state"], "paused");
        EXPECT_TRUE(pipes.silent()) << "the old window's pipe is no longer written";
    }

    TEST_F(LiveOutputTest, LiveLockAndWindowMessagesGoToTheWindowInOrder)
    {
        // The live lock message written here comes first, followed by both messages from
        // send_to_window in list order. send_to_window returns true when there is a pipe.
        live.live_lock_changed(true);
        EXPECT_TRUE(live.send_to_window({ ipc::SetLiveLock { false }, ipc::Quit {} }));
        const auto messages = pipes.drain();
        ASSERT_THAT(message_keys(messages), ElementsAre("type:set_live_lock", "type:set_live_lock", "type:quit"));
        EXPECT_EQ(messages[0]["enabled"], true);
        EXPECT_EQ(messages[1]["enabled"], false);
    }

    TEST(LiveOutputPipe, WithoutAPipeNothingIsSentAndNothingThrows)
    {
        LiveOutput live;
        // A null pipe leaves the output with no window. send_to_window then returns false, yet the
        // state still moves to blackout.
        live.attach(nullptr);
        EXPECT_FALSE(live.has_pipe());
        EXPECT_FALSE(live.send_to_window({ ipc::SetLiveLock { true } }));
        const ProjectionPacket made = numbered_packet(1);
        EXPECT_NO_THROW(live.send_slide({ made, "normal", "Un" }));
        EXPECT_NO_THROW(live.blackout());
        EXPECT_EQ(live.state(), OutputState::blackout);
    }

    TEST(LiveOutputPipe, AClosedPipeIsAStatusAndTheListenerReportsTheLostWindow)
    {
        // The dispatcher outlives the listener, which the live output stops when it goes.
        InlineDispatcher dispatcher;
        PipePair pipes;
        LiveOutput live;
        live.attach(pipes.control);
        // Atomic because the test thread reads the count while the listener is running.
        std::atomic<int> lost = 0;
        ProjectionActions actions;
        actions.projection_lost = [&lost](const char*) { ++lost; };
        live.start_listener(dispatcher, actions);
        EXPECT_TRUE(live.listener_running());

        // Dropping the peer closes the window's end of the pipe. The loop then waits up to 100 ×
        // 20 ms = 2 s for the listener to stop.
        pipes.peer.reset();
        for (int attempt = 0; attempt < 100 && live.listener_running(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(live.listener_running());
        // One closed pipe gives exactly one report.
        EXPECT_EQ(lost.load(), 1);
        // The window backend knows at once, before any send fails.
        const auto window = live.manager().window_backend();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->get_status().ready);
        EXPECT_EQ(window->get_status().last_error, "Projection process ended");
        const ProjectionPacket made = numbered_packet(1);
        // After the loss, sending and moving the state still must not throw.
        EXPECT_NO_THROW(live.send_slide({ made, "normal", "Un" }));
        EXPECT_NO_THROW(live.pause());
    }

} // namespace
} // namespace vormelle::testing
