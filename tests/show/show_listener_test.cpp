/*
 * Drives the show's projection listener from the projection side: the fixture's peer pipe sends
 * JSON messages, the listener thread turns the known ones into actions posted on a
 * ManualDispatcher, and the show does not change until the test drains that dispatcher as the
 * console thread would. Each test starts the show with its slide texts, sends, waits for the
 * expected number of posts, drains, then checks the show, the saved settings or what went back
 * down the pipe. The last tests end the listener by a QUIT message or by dropping the peer, and
 * check that the console keeps working and that the backend status reports the loss.
 */
#include "live_show_fixture.h"

#include "core/app/settings.h"

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

namespace vormelle::testing {
namespace {

    using namespace std::chrono_literals;

    // The listener posts each action; waits until `count` actions are queued for the console thread.
    bool wait_for_posts(ManualDispatcher& dispatcher, std::size_t count)
    {
        // Polls every 10 ms for at most 200 rounds, so a listener that never posts fails the test
        // after about two seconds instead of hanging it. The >= comparison still returns true on
        // extra posts, so the caller's drain count is what catches them.
        for (int i = 0; i < 200; ++i) {
            if (dispatcher.pending() >= count)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    using Listener = LiveShowFixture;

    TEST_F(Listener, KeysInTheProjectionWindowMoveTheShowOnTheConsoleThread)
    {
        start({ "Un", "Deux", "Trois" });
        pipes.peer->send(nlohmann::ordered_json("NEXT_SLIDE"));
        pipes.peer->send(nlohmann::ordered_json("NEXT_SLIDE"));
        pipes.peer->send(nlohmann::ordered_json("PREV_SLIDE"));
        pipes.peer->send(nlohmann::ordered_json("SOMETHING_ELSE"));
        pipes.peer->send(nlohmann::ordered_json { { "UNKNOWN", 1 } });
        // Only the two NEXT_SLIDE messages and the one PREV_SLIDE message are expected to become
        // actions; the unknown string and the unknown object should post nothing, which the drain
        // count of 3 checks.
        ASSERT_TRUE(wait_for_posts(*dispatcher, 3));
        EXPECT_EQ(show.current_index(), 0U) << "nothing changes before the console runs the actions";
        EXPECT_EQ(dispatcher->drain(), 3U);
        // The index goes 0, 1, 2, then back to 1 as the three actions run in send order, so the
        // projection last received the second slide, Deux.
        EXPECT_EQ(show.current_index(), 1U);
        EXPECT_EQ(projected_text_in(sent()), "Deux");
    }

    TEST_F(Listener, BInTheProjectionWindowIsPanicBlackEvenUnderLiveLock)
    {
        start({ "Un", "Deux" });
        show.set_live_lock(true);
        pipes.peer->send(nlohmann::ordered_json("PANIC_BLACK"));
        ASSERT_TRUE(wait_for_posts(*dispatcher, 1));
        // Panic black is honoured while live lock is on, but only once the action is drained, and
        // it leaves the slide index at 0.
        EXPECT_EQ(show.output_state(), OutputState::normal) << "nothing changes before the console runs the action";
        EXPECT_EQ(dispatcher->drain(), 1U);
        EXPECT_EQ(show.output_state(), OutputState::panic_black);
        EXPECT_EQ(show.current_index(), 0U);
    }

    TEST_F(Listener, ADraggedFrameIsKeptAndPersistedWithoutMarkingTheProject)
    {
        start({ "Un" });
        pipes.peer->send(nlohmann::ordered_json { { "PROJECTION_FRAME_RECT", { 40, 50, 60, 20 } } });
        ASSERT_TRUE(wait_for_posts(*dispatcher, 1));
        dispatcher->drain();
        // The sent values 60 and 20 come back as 100 and 50, so the show is expected to raise the
        // last two numbers of a dragged frame before keeping it. It must write the same four
        // numbers to the settings.
        EXPECT_EQ(show.get_projection_frame_rect(), (FrameRect { 40, 50, 100, 50 }));
        EXPECT_EQ(load_settings()["projection_frame_rect"], nlohmann::ordered_json::array({ 40, 50, 100, 50 }));
        // Keeping the frame counts as a settings change, not a project edit, so the unsaved flag
        // stays off.
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_TRUE(pipes.silent()) << "the frame is not sent back";
    }

    TEST_F(Listener, ADraggedFrameWhileLockedChangesNothing)
    {
        start({ "Un" });
        show.set_live_lock(true);
        pipes.peer->send(nlohmann::ordered_json { { "PROJECTION_FRAME_RECT", { 40, 50, 600, 200 } } });
        ASSERT_TRUE(wait_for_posts(*dispatcher, 1));
        dispatcher->drain();
        // Under live lock the dragged frame is dropped even after draining, so no frame is kept
        // and the settings hold no frame array.
        EXPECT_EQ(show.get_projection_frame_rect(), std::nullopt);
        EXPECT_FALSE(
            load_settings().contains("projection_frame_rect") && load_settings()["projection_frame_rect"].is_array());
    }

    TEST_F(Listener, FitWarningsAreKeptWhileVisible)
    {
        start({ "Un" });
        const nlohmann::ordered_json warning { { "visible", true }, { "message", "1 wrapped line(s) hidden" } };
        pipes.peer->send(nlohmann::ordered_json { { "PROJECTION_WARNING", warning } });
        ASSERT_TRUE(wait_for_posts(*dispatcher, 1));
        dispatcher->drain();
        ASSERT_TRUE(show.get_projection_warning().has_value());
        EXPECT_EQ((*show.get_projection_warning())["message"], "1 wrapped line(s) hidden");
        // A warning with visible set to false clears the stored one. The second wait counts from
        // zero again because the first drain emptied the queue.
        pipes.peer->send(nlohmann::ordered_json { { "PROJECTION_WARNING", { { "visible", false } } } });
        ASSERT_TRUE(wait_for_posts(*dispatcher, 1));
        dispatcher->drain();
        EXPECT_FALSE(show.get_projection_warning().has_value());
    }

    TEST_F(Listener, QuitFromTheProjectionEndsTheListener)
    {
        start({ "Un", "Deux" });
        pipes.peer->send(nlohmann::ordered_json { { "CMD", "QUIT" } });
        // The listener is expected to stop by itself after QUIT; polling gives it up to one
        // second.
        for (int i = 0; i < 100 && show.listener_running(); ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(show.listener_running());
        pipes.peer->send(nlohmann::ordered_json("NEXT_SLIDE"));
        std::this_thread::sleep_for(200ms);
        // Once the listener has ended, nothing reads the later NEXT_SLIDE, so nothing is queued
        // for the console.
        EXPECT_EQ(dispatcher->pending(), 0U);
        show.next_subtitle();
        EXPECT_EQ(projected_text_in(sent()), "Deux") << "the console still drives the window";
    }

    TEST_F(Listener, AProjectionProcessThatDiesEndsTheListenerCleanly)
    {
        start({ "Un" });
        // Resetting the peer closes its end of the pipe as if the projection process had died, and
        // the listener must stop on that end of input.
        pipes.peer.reset();
        for (int i = 0; i < 100 && show.listener_running(); ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(show.listener_running());
        EXPECT_NO_THROW(show.next_subtitle());
        // The listener has already stopped, and stop_listener is called twice to check that
        // repeated stops are tolerated.
        show.stop_listener();
        show.stop_listener();
    }

    // Describes one way for the projection side to go away. It holds a name used for the generated
    // test name, the action that ends the projection, and the last_error text the backend status
    // must then report.
    struct ProjectionEnd {
        const char* name;
        std::function<void(PipePair&)> end;
        const char* error;
    };

    class ListenerEnd : public LiveShowFixture, public ::testing::WithParamInterface<ProjectionEnd> { };

    TEST_P(ListenerEnd, TheBackendStatusShowsTheLostProjectionBeforeAnySend)
    {
        start({ "Un", "Deux" });
        ASSERT_EQ(show.get_output_backend_status()["ready"], true);
        // The version is taken before the end, so the test can check that marking the backend lost
        // bumps it without any send from the console.
        const auto version = show.get_state_version();
        GetParam().end(pipes);
        for (int i = 0; i < 200 && show.listener_running(); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_FALSE(show.listener_running());
        const auto status = show.get_output_backend_status();
        EXPECT_EQ(status["ready"], false);
        EXPECT_EQ(status["last_error"], GetParam().error);
        EXPECT_GT(show.get_state_version(), version) << "the console's next tick repaints the backend line";
    }

    INSTANTIATE_TEST_SUITE_P(Ends, ListenerEnd,
        ::testing::Values(ProjectionEnd { "quit_message",
                              [](PipePair& pipes) {
                                  pipes.peer->send(nlohmann::ordered_json { { "CMD", "QUIT" } });
                              },
                              "Projection process quit" },
            ProjectionEnd { "process_died", [](PipePair& pipes) { pipes.peer.reset(); }, "Projection process ended" }),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vormelle::testing
