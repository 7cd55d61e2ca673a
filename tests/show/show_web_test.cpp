/*
 * Drives a show controller with its live output installed and no window, checking its web
 * projection and Audience Mode over real HTTP on a free loopback port. The tests store address
 * settings and read back how they are trimmed and bounded, carry them through the project cache,
 * and start the audience server either beside the window or as the selected backend. They then
 * fetch packet.json and the audience pages to follow navigation and blackout, and check how the
 * LAN token shapes every link. Other tests cover a port already in use, QR codes that must decode
 * to the channel's public link, and a live lock that must refuse each web-settings change while
 * still allowing status reads.
 */
#include "show_fixture.h"

#include "core/project/project_error.h"
#include "output/web_backend.h"
#include "support/http_client.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"
#include "support/shell_command.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace vormelle::testing {
namespace {

    using ::testing::HasSubstr;
    using Json = nlohmann::ordered_json;

    // A controller with the live output installed (no projection window), as "vormelle-tool run --no-window" runs
    // it, with two slides translated into French.
    class ShowWeb : public ::testing::Test {
    protected:
        // Gives both slides a translation_1 text, then clears history and the unsaved flag, so
        // each test starts from a saved show on slide 1.
        void SetUp() override
        {
            ShowSnapshot snapshot = snapshot_of_texts({ "Bonjour", "Au revoir" });
            for (const auto& [index, text] : { std::pair<std::size_t, const char*> { 0, "Hello" }, { 1, "Goodbye" } }) {
                SlideRecord slide = snapshot.slides[index];
                slide.translation_1 = text;
                snapshot.slides.set(index, std::move(slide));
            }
            show.restore_state(snapshot);
            show.clear_history();
            show.initialize(nullptr);
            show.clear_unsaved();
        }

        // The URL as this machine reaches it: a LAN server advertises its network address, which may not be
        // routable inside a test sandbox.
        std::string on_loopback(const std::string& url) const
        {
            const std::string prefix = "http://";
            const auto port_colon = url.find(':', prefix.size());
            return prefix + "127.0.0.1" + url.substr(port_colon);
        }

        // Expects 200; an empty body parses as an empty object instead of throwing, so the
        // caller's field checks fail rather than aborting the test.
        Json fetch_packet(const std::string& base)
        {
            const HttpReply reply = http_fetch(base + "/packet.json");
            EXPECT_EQ(reply.status, 200) << reply.error;
            return Json::parse(reply.body.empty() ? "{}" : reply.body);
        }

        ScratchAppDir app_dir;
        ShowController show;
        // Chosen once per test when the fixture is built.
        int port = free_tcp_port();
    };

    TEST_F(ShowWeb, StoresTheAddressSettingsTrimmedAndBounded)
    {
        const struct {
            std::string host;
            std::optional<int> port;
            std::string public_url;
            Json expected;
        } cases[] = {
            { "  192.168.1.20 ", 9000, "  https://x.example/ ", { "192.168.1.20", 9000, true, "https://x.example/" } },
            { "   ", 0, "", { "127.0.0.1", 8080, true, "" } },
            { "host", std::nullopt, "", { "host", 8080, true, "" } },
            { "host", 70000, "", { "host", 65535, true, "" } },
            { "host", -4, "", { "host", 1, true, "" } },
        };
        for (const auto& example : cases) {
            // Cleared before each call, so is_unsaved and the version bump are checked against
            // that call alone.
            show.clear_unsaved();
            const auto version = show.get_state_version();
            show.set_web_server_settings(example.host, example.port, true, example.public_url);
            const Json settings = show.get_web_server_settings();
            EXPECT_EQ(settings["host"], example.expected[0]) << example.host;
            EXPECT_EQ(settings["port"], example.expected[1]) << example.host;
            EXPECT_EQ(settings["lan"], example.expected[2]);
            EXPECT_EQ(settings["public_base_url"], example.expected[3]);
            EXPECT_TRUE(show.is_unsaved());
            EXPECT_GT(show.get_state_version(), version);
        }
        EXPECT_EQ(show.output_manager().web_backend(), nullptr) << "storing the address starts nothing";
    }

    // The project cache carries both the web address and the audience switches to a fresh
    // controller.
    TEST_F(ShowWeb, TheSettingsTravelWithTheProject)
    {
        show.set_web_server_settings("0.0.0.0", 8123, true, "theatre.example");
        show.set_audience_mode_settings({ .enabled = true, .translation_2 = false });
        const Json cache = show.get_project_cache();

        ShowController reopened;
        reopened.apply_cache(cache);
        EXPECT_EQ(reopened.get_web_server_settings(), show.get_web_server_settings());
        EXPECT_EQ(reopened.get_audience_mode_settings(), show.get_audience_mode_settings());
        EXPECT_EQ(reopened.get_audience_mode_settings()["channels"]["translation_2"], false);
    }

    // Starting the audience server turns Audience Mode on and marks the show unsaved, while the
    // window stays the selected backend.
    TEST_F(ShowWeb, AudienceServerRunsBesideTheWindowAndFollowsTheShow)
    {
        show.set_web_server_settings("127.0.0.1", port);
        ASSERT_TRUE(show.start_audience_web_server());
        EXPECT_EQ(show.get_audience_mode_settings()["enabled"], true);
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_NE(show.output_manager().selected_backend(), "web") << "beside the window, not instead of it";

        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        const Json status = show.get_audience_status();
        EXPECT_EQ(status["enabled"], true);
        EXPECT_EQ(status["running"], true);
        EXPECT_EQ(status["ready"], true);
        EXPECT_EQ(status["clients"], 0);
        EXPECT_EQ(status["url"], base + "/audience");
        EXPECT_EQ(status["warning"], "");
        // Two audience languages: the original, then French at index 1.
        ASSERT_EQ(status["languages"].size(), 2U);
        EXPECT_EQ(status["languages"][1]["id"], "fr");

        // The link map names the French channel by its code and the second translation as
        // "translation-2", while the URL asked for "primary" carries lang=translation_1.
        const Json links = show.get_web_audience_links();
        EXPECT_EQ(links["landing"], base + "/audience");
        EXPECT_EQ(links["translation_1"], base + "/audience/watch?lang=fr");
        EXPECT_EQ(links["translation_2"], base + "/audience/watch?lang=translation-2");
        EXPECT_EQ(show.get_web_audience_url("primary"), base + "/audience/watch?lang=translation_1");

        // Slide numbers in the packet count from 1.
        Json packet = fetch_packet(base);
        EXPECT_EQ(packet["slide_number"], 1) << "the server has the current slide at once";
        EXPECT_EQ(packet["diagnostics"]["audience_enabled"], true);
        show.next_subtitle();
        packet = fetch_packet(base);
        EXPECT_EQ(packet["slide_number"], 2);
        EXPECT_EQ(packet["composed_text"], "Au revoir");
        show.blackout_output();
        EXPECT_EQ(fetch_packet(base)["blackout"], true);

        const HttpReply watch = http_fetch(base + "/audience/watch?lang=fr");
        EXPECT_EQ(watch.status, 200);
        EXPECT_THAT(watch.content_type, HasSubstr("text/html"));
    }

    TEST_F(ShowWeb, AudienceSwitchesReachTheRunningServer)
    {
        show.set_web_server_settings("127.0.0.1", port);
        ASSERT_TRUE(show.start_audience_web_server());
        show.clear_unsaved();
        // Turning translation_1 off leaves only "original" listed, both in the controller's status
        // and in the languages.json served over HTTP.
        show.set_audience_mode_settings({ .translation_1 = false });
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_EQ(show.get_audience_channels(),
            Json({ { "original", true }, { "translation_1", false }, { "translation_2", true } }));
        const Json status = show.get_audience_status();
        ASSERT_EQ(status["languages"].size(), 1U);
        EXPECT_EQ(status["languages"][0]["id"], "original");
        const Json languages
            = Json::parse(http_fetch("http://127.0.0.1:" + std::to_string(port) + "/audience/languages.json").body);
        ASSERT_EQ(languages["languages"].size(), 1U);

        // Disabling Audience Mode reaches the running backend, not just the stored settings.
        show.set_audience_mode_settings({ .enabled = false });
        EXPECT_EQ(show.get_audience_status()["enabled"], false);
        EXPECT_EQ(show.output_manager().web_backend()->audience_enabled(), false);
    }

    TEST_F(ShowWeb, LanServerPutsItsTokenInEveryLinkAndRefusesRequestsWithout)
    {
        // A LAN server becomes the selected backend and has a 14-character token.
        ASSERT_TRUE(show.start_web_backend({ .port = port, .lan = true }, WebBackendPlacement::selected));
        EXPECT_EQ(show.output_manager().selected_backend(), "web");
        const auto web = show.output_manager().web_backend();
        const std::string token = web->token();
        ASSERT_EQ(token.size(), 14U);

        const std::string landing = show.get_web_audience_url();
        EXPECT_THAT(landing, HasSubstr(":" + std::to_string(port) + "/" + token + "/audience"));
        EXPECT_EQ(show.get_audience_status()["url"], landing);
        EXPECT_THAT(show.get_projection_url(), HasSubstr("/" + token + "/projection"));
        // The LAN link advertises a network address, so the base is rewritten onto the loopback
        // before fetching.
        const std::string base = on_loopback(landing.substr(0, landing.size() - std::string("/audience").size()));
        EXPECT_EQ(http_fetch(base + "/audience").status, 200);
        EXPECT_EQ(fetch_packet(base)["slide_number"], 1);
        // Without the token prefix, the packet path is not found.
        EXPECT_EQ(http_fetch("http://127.0.0.1:" + std::to_string(port) + "/packet.json").status, 404);

        // The same address again keeps the server and its token; another public address makes a new one.
        ASSERT_TRUE(show.start_web_backend({}, WebBackendPlacement::selected));
        EXPECT_EQ(show.output_manager().web_backend(), web);
        ASSERT_TRUE(show.start_web_backend({ .public_base_url = "theatre.example" }, WebBackendPlacement::selected));
        const auto replaced = show.output_manager().web_backend();
        EXPECT_NE(replaced, web);
        EXPECT_FALSE(web->is_running());
        EXPECT_EQ(show.get_web_audience_url(), "https://theatre.example/" + replaced->token() + "/audience");
        // The local scope never gives the https public form.
        EXPECT_EQ(show.get_web_audience_url({}, UrlScope::local).find("https://"), std::string::npos);
    }

    TEST_F(ShowWeb, AnAddressInUseLeavesTheServerNotReady)
    {
        // Holds the port on the loopback with a listening socket, so the backend cannot bind it.
        const int blocker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(blocker, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(blocker, 1), 0);

        // The backend object is still installed and reports an error, and navigation keeps
        // working.
        EXPECT_FALSE(show.start_web_backend({ .port = port }, WebBackendPlacement::beside_window));
        const Json status = show.get_audience_status();
        EXPECT_EQ(status["running"], false);
        EXPECT_EQ(status["ready"], false);
        EXPECT_TRUE(show.output_manager().web_backend()->get_status().error);
        show.next_subtitle();
        EXPECT_EQ(show.current_index(), 1U) << "the show goes on";
        ::close(blocker);
    }

    // With no server, links and the URL are empty and no language is listed; a QR request throws
    // ProjectError and writes no file.
    TEST_F(ShowWeb, WithoutAServerThereAreNoLinksAndNoQrCode)
    {
        ScratchDir dir;
        EXPECT_EQ(show.get_web_audience_links(), Json::object());
        EXPECT_EQ(show.get_web_audience_url("fr"), "");
        const Json status = show.get_audience_status();
        EXPECT_EQ(status["running"], false);
        EXPECT_EQ(status["clients"], 0);
        EXPECT_EQ(status["url"], "");
        EXPECT_EQ(status["languages"], Json::array()) << "Audience Mode is off";
        try {
            show.write_web_audience_qr(dir / "qr.png");
            FAIL() << "a QR code without a server";
        } catch (const ProjectError& error) {
            EXPECT_STREQ(error.what(), "Start the web projection server before creating a QR code.");
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "qr.png"));
    }

    TEST_F(ShowWeb, TheQrCodeReadsAsTheChannelsPublicLink)
    {
        ScratchDir dir;
        ASSERT_TRUE(show.start_web_backend({ .port = port, .lan = true, .public_base_url = "theatre.example:8443" },
            WebBackendPlacement::beside_window));
        // The empty channel, the landing page, writes to "qr_.png".
        for (const std::string channel : { "", "translation_1" }) {
            const auto path = dir / ("qr_" + channel + ".png");
            EXPECT_EQ(show.write_web_audience_qr(path, channel), path);
            const std::string expected = show.get_web_audience_url(channel);
            EXPECT_THAT(expected, HasSubstr("theatre.example:8443/"));
            // Each code decodes to exactly the public URL the controller gives for that channel.
            EXPECT_EQ(testing::decode_qr_code(path), expected);
        }
    }

    // action_name is both the label expected in the warning and the value expected in
    // last_blocked_action; run performs the guarded call.
    struct GuardedWebOperation {
        std::string action_name;
        std::function<void(ShowController&)> run;
    };

    // Lets gtest print a case by its action name.
    void PrintTo(const GuardedWebOperation& operation, std::ostream* out) { *out << operation.action_name; }

    class WebLiveLockGate : public ShowWeb, public ::testing::WithParamInterface<GuardedWebOperation> { };

    // Under live lock the settings stay as they were, no backend appears and nothing is unsaved,
    // yet the state version still changes; the warning is logged exactly once.
    TEST_P(WebLiveLockGate, RefusesWithTheProjectionSettingsMessage)
    {
        show.set_live_lock(true);
        const Json before = { show.get_web_server_settings(), show.get_audience_mode_settings() };
        const auto version = show.get_state_version();
        const std::string message = "Live Lock is active: projection settings are locked.";
        LogCapture logs;
        GetParam().run(show);
        EXPECT_EQ(Json({ show.get_web_server_settings(), show.get_audience_mode_settings() }), before);
        EXPECT_EQ(show.output_manager().web_backend(), nullptr);
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_NE(show.get_state_version(), version);
        EXPECT_EQ(show.live_mode().last_blocked_action, GetParam().action_name);
        EXPECT_EQ(logs.count("WARNING show_control: " + GetParam().action_name + " blocked: " + message), 1U)
            << ::testing::PrintToString(logs.lines());
        // Reading links and status is never refused.
        EXPECT_EQ(show.get_audience_status()["running"], false);
    }

    INSTANTIATE_TEST_SUITE_P(Operations, WebLiveLockGate,
        ::testing::Values(GuardedWebOperation { "Change web server settings",
                              [](ShowController& s) { s.set_web_server_settings("0.0.0.0", 9000, true); } },
            GuardedWebOperation {
                "Start web backend", [](ShowController& s) { s.start_web_backend({ .lan = true }); } },
            GuardedWebOperation {
                "Start Audience Mode web server", [](ShowController& s) { s.start_audience_web_server(); } },
            GuardedWebOperation { "Change Audience Mode settings",
                [](ShowController& s) { s.set_audience_mode_settings({ .enabled = true, .original = false }); } }),
        [](const ::testing::TestParamInfo<GuardedWebOperation>& info) {
            // Every character that is not a letter or digit becomes '_', so "Change web server
            // settings" names the instance Change_web_server_settings.
            std::string name;
            for (const char c : info.param.action_name)
                name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
            return name;
        });

} // namespace
} // namespace vormelle::testing
