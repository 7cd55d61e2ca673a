// Links the web backend hands out, and its status record while stopped.

#include "output/web_backend.h"
#include "web/url_text.h"
#include "web_test_packets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vormelle {
namespace {

    using nlohmann::ordered_json;

    TEST(WebBackendUrls, LocalLinksWithoutToken)
    {
        const WebProjectionBackend backend(testing::web_settings(8123));
        EXPECT_EQ(backend.token(), "");
        EXPECT_EQ(backend.url(), "http://127.0.0.1:8123/projection");
        EXPECT_EQ(backend.packet_url(), "http://127.0.0.1:8123/packet.json");
        // With no token there is nothing to mask, so the log form equals the real URL.
        EXPECT_EQ(backend.safe_url_for_logs(), backend.url());
        EXPECT_EQ(backend.audience_url(), "http://127.0.0.1:8123/audience");
        // Both no argument and "landing" give the bare audience page, while a channel name becomes
        // a lang query value: "Translation 1" turns into translation-1, and "secondary" maps to
        // translation_2.
        EXPECT_EQ(backend.audience_url("landing"), "http://127.0.0.1:8123/audience");
        EXPECT_EQ(backend.audience_url("Translation 1"), "http://127.0.0.1:8123/audience/watch?lang=translation-1");
        EXPECT_EQ(backend.audience_url("secondary"), "http://127.0.0.1:8123/audience/watch?lang=translation_2");
        EXPECT_EQ(backend.local_network_warning(), "");
    }

    TEST(WebBackendUrls, LanLinksCarryTheTokenAndLogsDoNot)
    {
        const WebProjectionBackend backend(testing::web_settings(8124, true));
        const std::string token = backend.token();
        EXPECT_EQ(backend.host(), "0.0.0.0");
        EXPECT_THAT(token, ::testing::MatchesRegex("[A-Za-z0-9_-]{14}"));
        const std::string host = web::advertised_host("0.0.0.0");
        EXPECT_EQ(backend.url(), "http://" + host + ":8124/" + token + "/projection");
        EXPECT_EQ(backend.safe_url_for_logs(), "http://" + host + ":8124/<token>/projection");
        // A second backend gets a different token, so the token is not a fixed value.
        EXPECT_NE(WebProjectionBackend(testing::web_settings(8080, true)).token(), token);
    }

    TEST(WebBackendUrls, PublicBaseAddressGetsTheTokenOnce)
    {
        const WebProjectionBackend bare(testing::web_settings(8125, false, " show.example.org/ "));
        EXPECT_EQ(bare.public_base_url(), "https://show.example.org");
        EXPECT_EQ(bare.projection_url(UrlScope::external), "https://show.example.org/projection");
        // The local scope ignores the public base and stays on plain http to the loopback port.
        EXPECT_EQ(bare.projection_url(UrlScope::local), "http://127.0.0.1:8125/projection");

        const WebProjectionBackend lan(testing::web_settings(8126, true, "tickets.example.org"));
        // In LAN mode the external base carries the token once, right after the host.
        EXPECT_EQ(lan.external_base_url(), "https://tickets.example.org/" + lan.token());
        EXPECT_EQ(lan.local_network_warning(), "");
    }

    TEST(WebBackendUrls, AudienceLinksListLandingLanguagesThenMissingChannels)
    {
        WebProjectionBackend backend(testing::web_settings(8128));
        // The packet has French as translation 1 and an empty translation 2 (German, code de).
        backend.send_state(testing::show_packet("Bonjour", "Hello", ""));
        const ordered_json links = backend.audience_links();
        std::vector<std::string> keys;
        for (const auto& [key, value] : links.items())
            keys.push_back(key);
        // The order of keys is checked: landing, original, then the two translation channels,
        // including the one with no text.
        EXPECT_THAT(keys, ::testing::ElementsAre("landing", "original", "translation_1", "translation_2"));
        EXPECT_EQ(links["translation_1"], "http://127.0.0.1:8128/audience/watch?lang=fr");
        // An empty channel falls back to translation-2 rather than its language code de.
        EXPECT_EQ(links["translation_2"], "http://127.0.0.1:8128/audience/watch?lang=translation-2");
    }

    TEST(WebBackendStatus, StoppedStatusAndOutputCommandsOnTheEmptyPacket)
    {
        WebBackendSettings settings = testing::web_settings(8129);
        // Only translation_2 is switched off; the status below shows original and translation_1
        // filled in as true.
        settings.audience_channels = ordered_json { { "translation_2", false } };
        WebProjectionBackend backend(settings);
        backend.blackout();
        // Blackout works before any packet or start, giving a snapshot with empty composed text.
        EXPECT_EQ(backend.snapshot().dump(), R"({"output_state":"blackout","blackout":true,"composed_text":""})");
        backend.set_live_lock(true);
        EXPECT_EQ(backend.snapshot()["live_lock"], true);
        // A backend that was never started reports running false, an empty url and mode stopped,
        // while details still echo its settings.
        const auto status = backend.get_status().to_dict();
        EXPECT_EQ(status.dump(),
            R"({"backend_name":"web","running":false,"ready":false,"error":false,"last_error":"",)"
            R"("last_packet_timestamp":"","connected_clients":0,"url":"","mode":"stopped","details":{"bind_host":)"
            R"("127.0.0.1","port":8129,"token_path":false,"public_base_url":"","audience_enabled":true,)"
            R"("audience_channels":{"original":true,"translation_1":true,"translation_2":false},)"
            R"("audience_clients":0,"audience_url":"","audience_links":{},"audience_languages":[],)"
            R"("local_network_warning":""}})");
    }

    TEST(OutputBackendStatusRecord, DefaultsInOrder)
    {
        // A default-built record is named none and has empty details; the compared dump also fixes
        // the order of its keys.
        EXPECT_EQ(OutputBackendStatus {}.to_dict().dump(),
            R"({"backend_name":"none","running":false,"ready":false,"error":false,"last_error":"",)"
            R"("last_packet_timestamp":"","connected_clients":0,"url":"","mode":"stopped","details":{}})");
    }

} // namespace
} // namespace vormelle
