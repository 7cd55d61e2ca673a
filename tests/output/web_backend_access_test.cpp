// Who may read the show from the web server: a server reachable from the network only with its token, a loopback
// server only under a loopback name (or its public address), so a page that points its own name at this machine
// cannot read the packet. Real servers on real sockets, asked by libcurl.
#include "output/web_backend.h"
#include "support/http_client.h"
#include "support/log_capture.h"
#include "web/url_text.h"
#include "web_test_packets.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    using testing::http_fetch;

    // The server is addressed by its loopback number, so only the path changes between cases.
    std::string base(int port) { return "http://127.0.0.1:" + std::to_string(port); }

    TEST(WebAccess, ANonLoopbackBindWithoutLanServesOnlyWithTheToken)
    {
        WebBackendSettings settings = testing::web_settings(0);
        // Binding every interface is not a loopback bind, so start() gives the backend a
        // 14-character token even though lan stays off.
        settings.host = "0.0.0.0";
        testing::LogCapture log;
        WebProjectionBackend backend(settings);
        backend.start();
        ASSERT_EQ(backend.token().size(), 14u) << "an address other than the loopback gets a token";
        EXPECT_FALSE(backend.lan());
        backend.send_state(testing::show_packet("Bonjour", "Hello"));
        const int port = backend.port();
        struct Case {
            std::string target;
            long status;
        };
        // Without the token prefix every route, /status and /audience included, answers 404. Only
        // the prefixed packet and projection routes answer 200.
        for (const Case& c : { Case { "/packet.json", 404 }, Case { "/projection", 404 }, Case { "/status", 404 },
                 Case { "/audience", 404 }, Case { "/" + backend.token() + "/packet.json", 200 },
                 Case { "/" + backend.token() + "/projection", 200 } }) {
            const auto reply = http_fetch(base(port) + c.target);
            EXPECT_EQ(reply.status, c.status) << c.target << " " << reply.error;
            if (c.status == 200 && c.target.ends_with("packet.json")) {
                EXPECT_NE(reply.body.find("Bonjour"), std::string::npos);
            }
        }
        EXPECT_NE(backend.projection_url().find("/" + backend.token() + "/projection"), std::string::npos);
        // The log may say that a token is required, but no captured line may contain the token
        // itself.
        EXPECT_TRUE(log.contains("every URL carries the access token"));
        for (const auto& line : log.lines())
            EXPECT_EQ(line.find(backend.token()), std::string::npos) << "the token never reaches the log";
    }

    TEST(WebAccess, ALoopbackServerAnswersOnlyLoopbackNamesAndItsPublicAddress)
    {
        // The third name must also be accepted as the server's own, as the show.example.org case
        // below checks. A loopback bind leaves the token empty.
        WebProjectionBackend backend(testing::web_settings(0, false, "show.example.org"));
        backend.start();
        ASSERT_TRUE(backend.token().empty());
        backend.send_state(testing::show_packet("Bonjour", "Hello"));
        const std::string port = std::to_string(backend.port());
        struct Case {
            std::string host; // the name the client asks for; it reaches 127.0.0.1 in every case
            long status;
        };
        for (const Case& c : { Case { "127.0.0.1", 200 }, Case { "localhost", 200 }, Case { "rebound.example", 403 },
                 Case { "show.example.org", 200 }, Case { "127.0.0.1.nip.example", 403 } }) {
            const auto reply = http_fetch(
                "http://" + c.host + ":" + port + "/packet.json", 5000, { c.host + ":" + port + ":127.0.0.1" });
            EXPECT_EQ(reply.status, c.status) << c.host << " " << reply.error;
            // A refused name must not leak any packet text in its body.
            if (c.status == 403) {
                EXPECT_EQ(reply.body.find("Bonjour"), std::string::npos) << c.host;
            }
        }
    }

    TEST(WebAccess, LoopbackNames)
    {
        // Ports, upper case, a trailing dot, any 127.x.y.z address and IPv6 ::1 with or without
        // brackets all count as loopback.
        for (const char* host :
            { "127.0.0.1", "127.0.0.1:8080", "LOCALHOST:80", "localhost.", "127.1.2.3", "[::1]:8080", "::1" })
            EXPECT_TRUE(web::is_loopback_host(host)) << host;
        // A loopback number used as the prefix of a longer name, an octet above 255, a first octet
        // other than 127, [::2] and the empty string do not.
        for (const char* host : { "0.0.0.0", "192.168.1.20", "evil.example", "127.0.0.1.evil.example", "localhost.evil",
                 "[::2]:80", "128.0.0.1", "127.0.0.256", "" })
            EXPECT_FALSE(web::is_loopback_host(host)) << host;
    }

} // namespace
} // namespace vormelle
