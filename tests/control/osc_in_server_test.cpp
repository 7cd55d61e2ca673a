// The receiver over real UDP on the loopback: datagrams built here and sent by a real peer (oscsend).

#include "control/osc_in.h"
#include "support/log_capture.h"
#include "support/osc_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vormelle::testing {
namespace {

    using namespace std::chrono_literals;
    using control::OscArguments;
    using control::OscInServer;

    // One callback call, copied so the test thread can check it after the receiver's thread has
    // moved on.
    struct Received {
        std::string action;
        std::string address;
        OscArguments arguments;
    };

    // What the receiver's thread hands on, kept for the test's thread.
    class ActionLog {
    public:
        control::OscActionCallback callback()
        {
            // The lambda captures this, so the ActionLog must outlive any server given this
            // callback; each call appends under the mutex and wakes every waiter.
            return [this](const std::string& action, const std::string& address, const OscArguments& arguments) {
                const std::lock_guard lock(m_mutex);
                m_received.push_back({ action, address, arguments });
                m_changed.notify_all();
            };
        }

        // Waits until `count` actions came; a generous limit, so a slow machine never fails the test.
        std::vector<Received> wait_for(std::size_t count)
        {
            std::unique_lock lock(m_mutex);
            // The predicate guards against spurious wake-ups; after 20 seconds it returns with
            // fewer entries, and the caller's size check reports the shortfall.
            m_changed.wait_for(lock, 20s, [&] { return m_received.size() >= count; });
            // Returns a copy taken under the lock, so later callbacks cannot change what the test
            // inspects.
            return m_received;
        }

    private:
        std::mutex m_mutex;
        std::condition_variable m_changed;
        std::vector<Received> m_received;
    };

    // A datagram of exactly `size` bytes that reads as "/next" with one string argument.
    std::string next_of_size(std::size_t size)
    {
        // The head is the padded "/next" address and the ",s" tag list, and the argument fills the
        // rest. For 4096 the head is 12 bytes, so 4096 - 12 - 1 = 4083 letters plus a terminator
        // make 4084 bytes, already a multiple of four, for 4096 in all. The size comes out exact
        // when it is a multiple of four.
        const std::string head = osc_message("/next", "s");
        return head + osc_string(std::string(size - head.size() - 1, 'a'));
    }

    TEST(OscInServer, ReceivesRealDatagramsInOrderAndSkipsWhatItCannotRead)
    {
        const LogCapture log;
        ActionLog actions;
        // Port 0 lets the system pick a free port; port() reports the one actually bound.
        OscInServer server("127.0.0.1", 0, actions.callback());
        server.start();
        ASSERT_TRUE(server.is_running());
        ASSERT_GT(server.port(), 0);
        EXPECT_TRUE(log.contains("OSC input listening on 127.0.0.1:" + std::to_string(server.port())));

        // "#bundle", an eight-byte zero time tag, then one element of size 8 holding "/next"; the
        // receiver does not read bundles and counts this as invalid.
        const std::string bundle = osc_string("#bundle") + std::string(8, '\0') + osc_int(8) + osc_message("/next");
        ASSERT_EQ(next_of_size(4096).size(), 4096U);
        // Eight datagrams yield four actions: /vormelle/next, /GOTO 12, the 4096-byte /next and
        // /surtitles/previous. The garbage, the bundle and the 4100-byte datagram are invalid.
        // /vormelle/fly reads but names no action, so it is neither delivered nor logged as
        // invalid.
        const std::string datagrams[] = {
            osc_message("/vormelle/next"),
            std::string("\xff\xfe garbage", 10),
            bundle,
            next_of_size(4100),
            osc_message("/vormelle/fly"),
            osc_message("/GOTO", "i", osc_int(12)),
            next_of_size(4096),
            osc_message("/surtitles/previous"),
        };
        // All datagrams go out before any waiting, and the checks below expect the actions in the
        // order sent.
        for (const auto& datagram : datagrams)
            ASSERT_TRUE(send_udp(server.port(), datagram));

        const auto received = actions.wait_for(4);
        ASSERT_EQ(received.size(), 4U);
        EXPECT_EQ(received[0].action, "next");
        EXPECT_EQ(received[1].action, "goto");
        EXPECT_EQ(received[1].address, "/GOTO") << "the address as sent";
        EXPECT_EQ(received[1].arguments, OscArguments { 12 });
        EXPECT_EQ(received[2].action, "next") << "a datagram of 4096 bytes is read whole";
        ASSERT_EQ(received[2].arguments.size(), 1U);
        // The string argument is what remains after the 12-byte head and its own terminator: 4096
        // - 13 = 4083.
        EXPECT_EQ(std::get<std::string>(received[2].arguments[0]).size(), 4096U - 13U);
        EXPECT_EQ(received[3].action, "prev");

        const control::OscStatus status = server.get_status();
        EXPECT_TRUE(status.enabled);
        EXPECT_TRUE(status.running) << "bad datagrams never stop the receiver";
        EXPECT_EQ(status.host, "127.0.0.1");
        EXPECT_EQ(status.port, server.port());
        EXPECT_EQ(status.error, "");
        EXPECT_EQ(status.last_command, "prev");
        // last_error keeps the last failure even though valid commands came after it.
        EXPECT_EQ(status.last_error, "Invalid OSC packet");
        // A wall-clock Unix time in seconds, so a time counted since boot or since start would
        // fail.
        EXPECT_GT(status.last_timestamp, 1.7e9);
        EXPECT_EQ(log.count("Invalid OSC packet"), 3U) << "garbage, the bundle and the oversize datagram";
    }

    TEST(OscInServer, ACallbackThatFailsCountsAsAnInvalidPacketAndTheReceiverGoesOn)
    {
        ActionLog actions;
        // Only the receiver's thread reads and sets this flag.
        bool failed_once = false;
        // A copy of the log's callback, so the throwing wrapper can pass later calls on.
        const auto record = actions.callback();
        OscInServer server(
            "127.0.0.1", 0, [&](const std::string& action, const std::string& address, const OscArguments& arguments) {
                if (!failed_once) {
                    failed_once = true;
                    // The first call, for /pause, throws; the receiver must treat it as an invalid
                    // packet and keep listening.
                    throw std::runtime_error("show not ready");
                }
                record(action, address, arguments);
            });
        server.start();
        ASSERT_TRUE(send_udp(server.port(), osc_message("/pause")));
        ASSERT_TRUE(send_udp(server.port(), osc_message("/resume")));
        const auto received = actions.wait_for(1);
        ASSERT_EQ(received.size(), 1U);
        // Only /resume reaches the log.
        EXPECT_EQ(received[0].action, "resume");
        EXPECT_EQ(server.get_status().last_error, "Invalid OSC packet");
        EXPECT_TRUE(server.is_running());
    }

    TEST(OscInServer, StopEndsTheThreadAndFreesThePortEvenFromTheCallback)
    {
        ActionLog actions;
        OscInServer first("127.0.0.1", 0, actions.callback());
        first.start();
        const int port = first.port();
        // A second start on a running receiver keeps the same socket and port.
        first.start(); // already running: nothing changes
        EXPECT_EQ(first.port(), port);
        first.stop();
        // A second stop on a stopped receiver must do nothing.
        first.stop();
        EXPECT_FALSE(first.is_running());
        EXPECT_FALSE(first.get_status().running);

        // The port is free again: a new receiver binds it and hears a datagram; this one stops itself on it.
        OscInServer* self = nullptr;
        OscInServer second(
            "127.0.0.1", port, [&](const std::string&, const std::string&, const OscArguments&) { self->stop(); });
        self = &second;
        second.start();
        ASSERT_TRUE(send_udp(port, osc_message("/next")));
        // Polls every 10 ms for up to 2000 rounds, about 20 seconds.
        for (int wait = 0; wait < 2000 && second.is_running(); ++wait)
            std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(second.is_running());
        // The command that triggered the stop is still recorded.
        EXPECT_EQ(second.get_status().last_command, "next");
    }

    TEST(OscInServer, APortInUseOrAForeignAddressIsAStartError)
    {
        // Keeps a UDP port bound for the whole test, so binding it again fails.
        const HeldUdpPort held;
        struct Case {
            const char* host;
            int port;
            const char* error;
        };
        // Each case must throw OscStartError carrying exactly the given message.
        const Case cases[] = {
            { "127.0.0.1", held.port(), "Address already in use" },
            // A documentation address that no machine of ours has.
            { "192.0.2.1", 0, "Cannot assign requested address" },
            { "127.0.0.1", 70000, "Port must be between 1 and 65535" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.error);
            OscInServer server(c.host, c.port, [](const std::string&, const std::string&, const OscArguments&) {});
            try {
                server.start();
                // Reached only if start did not throw.
                ADD_FAILURE() << "started";
            } catch (const control::OscStartError& error) {
                EXPECT_EQ(std::string(error.what()), c.error);
            }
            // A failed start leaves the receiver not running.
            EXPECT_FALSE(server.is_running());
        }
    }

    TEST(OscInServer, ARealPeerDrivesIt)
    {
        // command -v exits non-zero when oscsend is not on the PATH, and the test then skips
        // rather than fails.
        if (std::system("command -v oscsend >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs oscsend (liblo-tools, installed by scripts/install-deps)";
        ActionLog actions;
        OscInServer server("127.0.0.1", 0, actions.callback());
        server.start();
        const std::string port = std::to_string(server.port());
        // The host is given as a name, which oscsend resolves to the loopback.
        ASSERT_EQ(std::system(("oscsend localhost " + port + " /vormelle/goto i 12").c_str()), 0);
        // Type tags s, f, T and F give a string, a float, then true and false, which carry no
        // bytes of their own; the address in capitals still maps to next.
        ASSERT_EQ(std::system(("oscsend 127.0.0.1 " + port + " /NEXT sfTF hello 1.5").c_str()), 0);
        const auto received = actions.wait_for(2);
        ASSERT_EQ(received.size(), 2U);
        EXPECT_EQ(received[0].action, "goto");
        EXPECT_EQ(received[0].arguments, OscArguments { 12 });
        EXPECT_EQ(received[1].action, "next");
        EXPECT_EQ(received[1].address, "/NEXT");
        EXPECT_EQ(received[1].arguments, (OscArguments { "hello", 1.5F, true, false }));
    }

} // namespace
} // namespace vormelle::testing
