// A new projection process that took the place of one that ended gets everything the old one had: the style, then
// the slide, or what the held state shows, and Live Lock.
#include "live_show_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace vormelle::testing {
namespace {

    // Adds replace_projection to LiveShowFixture. It ends the old pipe end, reattaches the show to
    // a new pipe pair and returns the messages sent to it.
    class ProjectionRestart : public LiveShowFixture {
    protected:
        // The old process goes, a new one comes on a fresh pair; what the new one is sent.
        std::vector<nlohmann::ordered_json> replace_projection()
        {
            // The old peer closes before the show is reattached, as when the old process has
            // ended.
            pipes.peer->close();
            PipePair fresh;
            show.reattach_projection(fresh.control);
            // After the swap, pipes is the new pair that sent() and the test read, and fresh holds
            // the old one until it goes out of scope.
            std::swap(pipes, fresh);
            return sent();
        }
    };

    bool has(const std::vector<nlohmann::ordered_json>& messages, const nlohmann::ordered_json& wanted)
    {
        // Looks for an exact match, so every key and value of wanted must be equal.
        return std::find(messages.begin(), messages.end(), wanted) != messages.end();
    }

    TEST_F(ProjectionRestart, TheNewWindowGetsTheStyleThenTheCurrentSlide)
    {
        // Started on index 1, the burst must give the font style before the projection state with
        // "Two", report Live Lock off, and carry no blackout.
        start({ "One", "Two", "Three" }, 1);
        const auto burst = replace_projection();
        const std::vector<std::string> keys = message_keys(burst);
        const auto style = std::find(keys.begin(), keys.end(), "type:font");
        const auto text = std::find(keys.begin(), keys.end(), "type:projection_state");
        ASSERT_NE(style, keys.end()) << "the style burst comes first";
        ASSERT_NE(text, keys.end()) << "then the current slide";
        EXPECT_LT(style, text);
        EXPECT_EQ(projected_text_in(burst), "Two");
        EXPECT_TRUE(has(burst, { { "type", "set_live_lock" }, { "enabled", false } }));
        EXPECT_FALSE(has(burst, { { "type", "output_state" }, { "state", "blackout" } }));

        // The listener moved to the new pipe: the new window's keys reach the show.
        pipes.peer->send(nlohmann::ordered_json("NEXT_SLIDE"));
        // Polls up to 100 times at 10 ms, about one second, draining the dispatcher each time so
        // that the key is handled on this thread.
        for (int attempt = 0; attempt < 100 && show.current_index() != 2; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            dispatcher->drain();
        }
        EXPECT_EQ(show.current_index(), 2);
    }

    TEST_F(ProjectionRestart, HeldStatesStayHeldInTheNewWindow)
    {
        struct Case {
            const char* name;
            // Member pointer to the hold action, called on show for each case.
            void (ShowController::*hold)();
            const char* state;
            std::string shown;
        };
        const Case cases[] = {
            { "blackout", &ShowController::blackout_output, "blackout", "" },
            { "pause", &ShowController::pause_output, "paused", "Two" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            start({ "One", "Two", "Three" }, 1);
            (show.*c.hold)();
            // Each sent() empties what was queued, so the burst after replace_projection holds
            // only what the new window got.
            sent();
            show.set_live_lock(true);
            sent();
            const auto burst = replace_projection();
            // Blackout projects empty text while pause keeps "Two". Both held states and Live Lock
            // on must reach the new window.
            EXPECT_EQ(projected_text_in(burst), c.shown);
            EXPECT_TRUE(has(burst, { { "type", "output_state" }, { "state", c.state } }));
            EXPECT_TRUE(has(burst, { { "type", "set_live_lock" }, { "enabled", true } }));
            // Lock and hold are undone so the next case starts from a free show.
            show.set_live_lock(false);
            show.resume_output();
            sent();
        }
    }

    TEST_F(ProjectionRestart, TheWindowBackendIsReadyAgainAndSaysWhenItGaveUp)
    {
        start({ "One" });
        pipes.peer->close();
        // Waits up to 200 times 10 ms for the listener to notice the closed pipe and drop
        // readiness.
        for (int attempt = 0; attempt < 200 && show.output_manager().get_status().ready; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(show.output_manager().get_status().ready) << "the listener noticed the end of the pipe";
        replace_projection();
        EXPECT_TRUE(show.output_manager().get_status().ready);
        EXPECT_EQ(show.output_manager().get_status().last_error, "");

        const long long before = show.get_state_version();
        // projection_unavailable marks the backend not ready with the given error and bumps the
        // state version.
        show.projection_unavailable("Projection restarts stopped: 3 failures within a minute");
        EXPECT_FALSE(show.output_manager().get_status().ready);
        EXPECT_EQ(
            show.output_manager().get_status().last_error, "Projection restarts stopped: 3 failures within a minute");
        EXPECT_NE(show.get_state_version(), before) << "the console repaints the backend line";
    }

} // namespace
} // namespace vormelle::testing
