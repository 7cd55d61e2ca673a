/*
 * Tests how OutputManager passes packets, state moves and live lock to its registered backends.
 * Each FakeBackend writes "name.call" into one shared journal, so a single vector shows the order
 * of calls across backends. The fixture registers a running "window" fake and a running "web" fake
 * with a manager built without a pipe. The tests then select, stop or make fakes throw, and
 * compare the journal, the status and last_error. Separate tests build managers directly to check
 * the typed window and web accessors, reuse of the web backend, and the output-state labels.
 */
#include "output/manager.h"
#include "output/output_state.h"
#include "output/projection_packet.h"
#include "output/web_backend.h"
#include "output/window_backend.h"
#include "pipe_peer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace vormelle::testing {
namespace {

    using ::testing::ElementsAre;

    ProjectionPacket slide(int number)
    {
        ProjectionPacket packet;
        packet.slide_number = number;
        return packet;
    }

    // Records every call in a journal shared by all fakes, so the order across backends can be checked.
    class FakeBackend final : public OutputBackend {
    public:
        // running defaults to true, so both fixture fakes count as running without start ever
        // being called.
        FakeBackend(std::string name, std::vector<std::string>& journal, bool running = true)
            : m_name(std::move(name))
            , m_journal(journal)
            , m_running(running)
        {
        }
        std::string name() const override { return m_name; }
        void start() override
        {
            // The call is recorded before the throw, so a failing start still shows in the
            // journal, with running left false.
            record("start");
            if (fail_start)
                throw std::runtime_error("address in use");
            m_running = true;
        }
        void stop() override
        {
            record("stop");
            m_running = false;
        }
        bool is_running() const override { return m_running; }
        void send_state(const ProjectionPacket&) override
        {
            record("send_state");
            if (fail_send)
                throw std::runtime_error("send broke");
        }
        void pause() override { record("pause"); }
        void resume() override { record("resume"); }
        void blackout() override { record("blackout"); }
        void panic_black() override { record("panic_black"); }
        void set_live_lock(bool enabled) override
        {
            record(enabled ? "lock" : "unlock");
            if (fail_lock)
                throw std::runtime_error("lock broke");
        }
        OutputBackendStatus get_status() const override
        {
            OutputBackendStatus status;
            status.backend_name = m_name;
            status.running = m_running;
            return status;
        }

        bool fail_start = false;
        bool fail_send = false;
        bool fail_lock = false;

    private:
        void record(const std::string& what) { m_journal.push_back(m_name + "." + what); }
        std::string m_name;
        // A reference, so the journal must outlive every call. The fixture declares it before the
        // manager and the fakes.
        std::vector<std::string>& m_journal;
        bool m_running;
    };

    struct ManagerFixture : ::testing::Test {
        std::recursive_mutex pipe_lock;
        std::vector<std::string> journal;
        // The manager holds pipe_lock by reference; it is declared first so it exists before the
        // manager is built.
        OutputManager manager { pipe_lock };
        std::shared_ptr<FakeBackend> window = std::make_shared<FakeBackend>("window", journal);
        std::shared_ptr<FakeBackend> web = std::make_shared<FakeBackend>("web", journal);
        ManagerFixture()
        {
            manager.register_backend(window);
            manager.register_backend(web);
        }
    };

    TEST_F(ManagerFixture, UnknownBackendIsRefusedAndItsErrorShowsInTheActiveStatus)
    {
        // The refused selection leaves "window" selected. The error is carried in the active
        // backend's status with the error flag set, and start_backend with an unknown name returns
        // false.
        EXPECT_FALSE(manager.select_backend("obs"));
        EXPECT_EQ(manager.selected_backend(), "window");
        const OutputBackendStatus status = manager.get_status();
        EXPECT_EQ(status.backend_name, "window");
        EXPECT_EQ(status.last_error, "Unknown output backend: obs");
        EXPECT_TRUE(status.error);
        EXPECT_FALSE(manager.start_backend("obs"));
    }

    TEST_F(ManagerFixture, PacketsReachTheWindowThenTheRunningWebBackend)
    {
        manager.send_state(slide(1));
        // After the first send, with both running, the journal is cleared and web is stopped. From
        // then on only the window receives packets and state moves.
        web->stop();
        journal.clear();
        manager.send_state(slide(2));
        manager.blackout();
        EXPECT_THAT(journal, ElementsAre("window.send_state", "window.blackout"));
        web->start();
        journal.clear();
        manager.send_state(ProjectionPacket {});
        manager.pause();
        // With both running, each call reaches the window first and then web.
        EXPECT_THAT(journal, ElementsAre("window.send_state", "web.send_state", "window.pause", "web.pause"));
    }

    // The window shows the slide whichever output is selected: it follows the show beside the selected web
    // backend while it runs, and is left alone once stopped, though it still hears of Live Lock.
    TEST_F(ManagerFixture, WithWebSelectedTheRunningWindowStillFollowsTheShow)
    {
        ASSERT_TRUE(manager.select_backend("web"));
        manager.send_state(ProjectionPacket {});
        manager.resume();
        manager.set_live_lock(true);
        // The selected backend is called before the window for each call. Live lock is also sent
        // to web before the window.
        EXPECT_THAT(journal,
            ElementsAre(
                "web.send_state", "window.send_state", "web.resume", "window.resume", "web.lock", "window.lock"));
        window->stop();
        journal.clear();
        manager.send_state(ProjectionPacket {});
        manager.set_live_lock(false);
        EXPECT_THAT(journal, ElementsAre("web.send_state", "web.unlock", "window.unlock"));
    }

    TEST(OutputManager, HoldsTheWindowAndWebBackendsAsWhatTheyAre)
    {
        PipePair pipes;
        std::recursive_mutex pipe_lock;
        OutputManager manager { pipe_lock, pipes.control };
        ASSERT_NE(manager.window_backend(), nullptr);
        EXPECT_EQ(manager.window_backend(), manager.backend("window"));
        EXPECT_EQ(manager.web_backend(), nullptr);
        const auto web = std::make_shared<WebProjectionBackend>();
        manager.register_backend(web);
        EXPECT_EQ(manager.web_backend(), web);
        std::vector<std::string> journal;
        manager.register_backend(std::make_shared<FakeBackend>("web", journal));
        // web_backend() returns only a WebProjectionBackend registered under "web". Registering a
        // different type under that name makes it return null.
        EXPECT_EQ(manager.web_backend(), nullptr) << "another backend took its name";
    }

    TEST_F(ManagerFixture, ASendFailureStopsTheFanOutAndIsKeptUntilTheNextSuccess)
    {
        window->fail_send = true;
        manager.send_state(ProjectionPacket {});
        // The window's throw stops the send before web, and the message is kept in last_error. The
        // next successful send clears it.
        EXPECT_THAT(journal, ElementsAre("window.send_state"));
        EXPECT_EQ(manager.last_error(), "send broke");
        window->fail_send = false;
        manager.send_state(ProjectionPacket {});
        EXPECT_EQ(manager.last_error(), "");
    }

    TEST_F(ManagerFixture, ALiveLockFailureDoesNotKeepItFromTheOtherBackends)
    {
        web->fail_lock = true;
        EXPECT_NO_THROW(manager.set_live_lock(false));
        // Even with window selected, live lock goes to web first. Web's throw is absorbed, and the
        // window still hears unlock.
        EXPECT_THAT(journal, ElementsAre("web.unlock", "window.unlock"));
    }

    TEST_F(ManagerFixture, StartFailureIsKeptNotThrown)
    {
        window->fail_start = true;
        // start() absorbs the window's throw and keeps its message. A later successful
        // start_backend("web") clears it.
        EXPECT_NO_THROW(manager.start());
        EXPECT_EQ(manager.last_error(), "address in use");
        EXPECT_TRUE(manager.start_backend("web"));
        EXPECT_EQ(manager.last_error(), "");
    }

    TEST(OutputManager, WithoutAnActiveBackendTheStatusIsTheDefaultWithTheManagersError)
    {
        std::recursive_mutex pipe_lock;
        OutputManager manager { pipe_lock };
        manager.select_backend("window");
        // No window is registered in a pipeless manager, so the status is the default, named
        // "none", with the manager's error. The error check further down uses this status, taken
        // before "slides" was selected.
        const OutputBackendStatus status = manager.get_status();
        EXPECT_EQ(status.backend_name, "none");
        EXPECT_EQ(status.last_error, "No projection window: the console was started without one");
        manager.select_backend("slides");
        EXPECT_EQ(manager.last_error(), "Unknown output backend: slides") << "other names stay unknown";
        EXPECT_TRUE(status.error);
        // With no active backend, sends and stop must not throw.
        EXPECT_NO_THROW(manager.send_state(ProjectionPacket {}));
        EXPECT_NO_THROW(manager.stop());
    }

    TEST(OutputManager, EnsureWebBackendKeepsTheServerWhenOnlyAudienceSettingsChange)
    {
        std::recursive_mutex pipe_lock;
        OutputManager manager { pipe_lock };
        WebBackendSettings settings;
        settings.port = 0;
        settings.lan = true;
        // Changing only the audience channels returns the same backend object, with the same token
        // and the new channels applied. Changing the port to 8123 yields a new backend, which
        // web_backend() then returns.
        const auto first = manager.ensure_web_backend(settings);
        settings.audience_channels = nlohmann::ordered_json { { "original", true }, { "translation_1", false } };
        const auto second = manager.ensure_web_backend(settings);
        EXPECT_EQ(first, second);
        EXPECT_EQ(first->token(), second->token());
        EXPECT_FALSE(second->audience_channels().translation_1);
        settings.port = 8123;
        const auto third = manager.ensure_web_backend(settings);
        EXPECT_NE(third, first);
        EXPECT_EQ(manager.web_backend(), third);
    }

    TEST(OutputState, LabelsOfEveryValueAndUnknownText)
    {
        // Each known value has its label, and "normal" shows as "LIVE". Unknown text, empty text
        // and upper-case "NORMAL" all show "UNKNOWN".
        const std::vector<std::pair<std::string, std::string>> table { { "starting", "STARTING" }, { "ready", "READY" },
            { "normal", "LIVE" }, { "paused", "PAUSED" }, { "blackout", "BLACKOUT" }, { "panic_black", "PANIC BLACK" },
            { "stopped", "STOPPED" }, { "disconnected", "DISCONNECTED" }, { "error", "ERROR" }, { "live", "UNKNOWN" },
            { "", "UNKNOWN" }, { "NORMAL", "UNKNOWN" } };
        for (const auto& [value, label] : table) {
            EXPECT_EQ(output_label(value), label) << value;
            // The round trip is checked only for values output_state_from_string accepts; the
            // other rows test only the label.
            if (const auto state = output_state_from_string(value)) {
                EXPECT_EQ(to_string(*state), value);
            }
        }
    }

} // namespace
} // namespace vormelle::testing
