// The web backend over real HTTP on the loopback interface.

#include "core/app/logging.h"
#include "http_test_client.h"
#include "output/web_backend.h"
#include "support/log_capture.h"
#include "web/url_text.h"
#include "web_test_packets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <spdlog/sinks/ringbuffer_sink.h>

namespace vormelle {
namespace {

    using nlohmann::ordered_json;
    using ::testing::HasSubstr;
    using vormelle::testing::http_get;
    using vormelle::testing::show_packet;
    using vormelle::testing::TestConnection;

    // Starts a backend on port 0 and reads the port actually bound back through port(). It uses
    // short stream and request timeouts so the tests that wait on them finish quickly.
    class WebBackendHttp : public ::testing::Test {
    protected:
        // lan defaults to false. The LAN fixture passes true, which gives the backend a token that
        // every path must carry.
        explicit WebBackendHttp(bool lan = false)
            : backend(testing::web_settings(0, lan), fast_timing())
        {
            backend.start();
        }

        static web::HttpServerTiming fast_timing()
        {
            web::HttpServerTiming timing;
            timing.stream_repeat = std::chrono::milliseconds(400);
            timing.stream_tick = std::chrono::milliseconds(50);
            // A 400 ms request timeout drops a client whose request never completes well within
            // the three seconds the slow-client test allows.
            timing.request_timeout = std::chrono::milliseconds(400);
            return timing;
        }

        int port() const { return backend.port(); }

        WebProjectionBackend backend;
    };

    class WebBackendLanHttp : public WebBackendHttp {
    protected:
        WebBackendLanHttp()
            : WebBackendHttp(true)
        {
        }
        // Every LAN path starts with /token, taken from the running backend at call time.
        std::string prefix() const { return "/" + backend.token(); }
    };

    // Checks the three headers every plain answer carries. content-length must equal the body's
    // byte count, so a 404 with an empty body must report 0.
    void expect_plain_headers(const testing::HttpAnswer& answer, const std::string& type)
    {
        EXPECT_EQ(answer.header("content-type"), type);
        EXPECT_EQ(answer.header("cache-control"), "no-store");
        EXPECT_EQ(answer.header("content-length"), std::to_string(answer.body.size()));
    }

    TEST_F(WebBackendHttp, PacketIsAnEmptyMapBeforeTheFirstOneThenCompactUtf8)
    {
        // Even before any send_state, the packet route answers 200 with the two-byte body {}.
        auto answer = http_get(port(), "/packet.json");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "{}");
        expect_plain_headers(answer, "application/json; charset=utf-8");

        const auto packet = show_packet("Où est-il ?", "Where is he?");
        backend.send_state(packet);
        answer = http_get(port(), "/packet.json");
        // The body must equal to_dict().dump(): nlohmann's compact form with no spaces, with the
        // accented text left as raw UTF-8.
        EXPECT_EQ(answer.body, packet.to_dict().dump());
        EXPECT_THAT(answer.body, HasSubstr("\"Où est-il ?\""));
        EXPECT_THAT(answer.body, HasSubstr("{\"schema\":\"vormelle.projection.v1\",\"packet_id\":"));
    }

    TEST_F(WebBackendHttp, RoutesAnswerWithTheirTypes)
    {
        backend.send_state(show_packet("Bonjour", "Hello"));
        struct Case {
            std::string target;
            int status;
            std::string type;
            std::string fragment;
        };
        // lang=FR is lowered to fr and an unknown lang falls back to original. A nested path under
        // static still serves audience.js. Trailing slashes, unknown names and encoded .. segments
        // under static all give 404 with an empty body.
        const Case cases[] = {
            { "/", 200, "text/html; charset=utf-8", "<title>Vormelle Projection</title>" },
            { "/projection", 200, "text/html; charset=utf-8", "fetch(\"packet.json\"" },
            { "/projection?x=1", 200, "text/html; charset=utf-8", "white-space: pre-wrap" },
            { "/status", 200, "application/json; charset=utf-8", "\"backend_name\":\"web\",\"running\":true" },
            { "/audience", 200, "text/html; charset=utf-8", "<title>Rosa &amp; Co</title>" },
            { "/audience/watch?lang=FR", 200, "text/html; charset=utf-8", "data-lang=\"fr\"" },
            { "/audience/watch?lang=xx", 200, "text/html; charset=utf-8", "data-lang=\"original\"" },
            { "/audience/languages.json", 200, "application/json; charset=utf-8",
                "{\"enabled\":true,\"languages\":[{\"id\":\"original\"" },
            { "/audience/static/audience.css", 200, "text/css; charset=utf-8", "--text-size" },
            { "/audience/static/audience.js", 200, "application/javascript; charset=utf-8", "EventSource" },
            { "/audience/static/deep/er/audience.js", 200, "application/javascript; charset=utf-8", "EventSource" },
            { "/audience/static/..%2F..%2Ftemplates%2Faudience_watch.html", 404, "text/plain", "" },
            { "/audience/static/%2e%2e", 404, "text/plain", "" },
            { "/audience/static/missing.js", 404, "text/plain", "" },
            { "/audience/", 404, "text/plain", "" },
            { "/projection/", 404, "text/plain", "" },
            { "/nothing", 404, "text/plain", "" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.target);
            const auto answer = http_get(port(), c.target);
            EXPECT_EQ(answer.status, c.status);
            expect_plain_headers(answer, c.type);
            if (c.fragment.empty()) {
                EXPECT_EQ(answer.body, "");
            } else {
                EXPECT_THAT(answer.body, HasSubstr(c.fragment));
            }
        }
    }

    TEST_F(WebBackendHttp, LandingRedirectsAChosenLanguageOrChannelToItsWatchPage)
    {
        // Each redirect normalises the choice. channel secondary maps to translation_2 and t1 to
        // translation_1. pt_BR becomes pt-br, and an empty lang gives way to the channel. For a
        // b&c, the decoded space becomes a hyphen while the & stays escaped.
        const std::pair<std::string, std::string> cases[] = {
            { "/audience?channel=secondary", "/audience/watch?lang=translation_2" },
            { "/audience?lang=pt_BR", "/audience/watch?lang=pt-br" },
            { "/audience?lang=&channel=t1", "/audience/watch?lang=translation_1" },
            { "/audience?lang=a%20b%26c", "/audience/watch?lang=a-b%26c" },
        };
        for (const auto& [target, location] : cases) {
            SCOPED_TRACE(target);
            const auto answer = http_get(port(), target);
            EXPECT_EQ(answer.status, 302);
            EXPECT_EQ(answer.header("location"), location);
            EXPECT_EQ(answer.header("cache-control"), "no-store");
            // A redirect carries no content-type, unlike every plain answer.
            EXPECT_FALSE(answer.has("content-type"));
            EXPECT_EQ(answer.body, "");
        }
    }

    TEST_F(WebBackendHttp, OnlyGetIsServed)
    {
        // HEAD is refused with 501 like the other methods, even though it is close to GET.
        for (const std::string method : { "POST", "PUT", "DELETE", "HEAD", "OPTIONS" }) {
            SCOPED_TRACE(method);
            EXPECT_EQ(http_get(port(), "/packet.json", method).status, 501);
        }
        // A POST with a body, sent raw, must also get 501 and must leave the packet unchanged:
        // snapshot() stays empty.
        TestConnection with_body(port());
        with_body.send("POST /status HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello");
        EXPECT_THAT(with_body.read_until("\r\n\r\n"), HasSubstr("HTTP/1.1 501"));
        EXPECT_TRUE(backend.snapshot().empty());
    }

    TEST_F(WebBackendHttp, OversizedOrMalformedRequestsAreRefused)
    {
        TestConnection long_target(port());
        // A 10000-byte target and, below, a 9000-byte header both exceed the request limits and
        // get 431. A header line without a colon and a GET with a body get 400.
        long_target.send("GET /" + std::string(10000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        EXPECT_THAT(long_target.read_until("\r\n\r\n"), HasSubstr("HTTP/1.1 431"));

        TestConnection long_header(port());
        long_header.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + std::string(9000, 'b') + "\r\n\r\n");
        EXPECT_THAT(long_header.read_until("\r\n\r\n"), HasSubstr("HTTP/1.1 431"));

        TestConnection garbage(port());
        garbage.send("GET / HTTP/1.1\r\nno colon here\r\n\r\n");
        EXPECT_THAT(garbage.read_until("\r\n\r\n"), HasSubstr("HTTP/1.1 400"));

        TestConnection body_on_get(port());
        body_on_get.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\nabc");
        EXPECT_THAT(body_on_get.read_until("\r\n\r\n"), HasSubstr("HTTP/1.1 400"));
    }

    TEST_F(WebBackendHttp, AClientThatNeverFinishesItsRequestIsDropped)
    {
        // The request lacks its final blank line, so it never completes. The server must close the
        // connection within three seconds without sending anything, and must do the same for a
        // connection that sends nothing at all.
        TestConnection slow(port());
        slow.send("GET /packet.json HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        EXPECT_TRUE(slow.closed_within(std::chrono::seconds(3)));
        EXPECT_EQ(slow.received(), "");
        TestConnection silent(port());
        EXPECT_TRUE(silent.closed_within(std::chrono::seconds(3)));
    }

    TEST_F(WebBackendHttp, KeptAliveConnectionServesSeveralRequestsAsOneClient)
    {
        TestConnection connection(port());
        connection.send(
            "GET /packet.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nGET /packet.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // The marker is never sent, so read_until runs its full 700 ms and collects both pipelined
        // answers. The last answer must end with the {} body.
        const std::string both = connection.read_until("never sent", std::chrono::milliseconds(700));
        const auto first = both.find("HTTP/1.1 200 OK");
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(both.find("HTTP/1.1 200 OK", first + 1), std::string::npos);
        EXPECT_TRUE(both.ends_with("\r\n\r\n{}"));
        // Both requests shared one connection, so the backend counts a single projection client.
        EXPECT_EQ(backend.projection_client_count(), 1);
    }

    TEST_F(WebBackendHttp, StatusCountsProjectionClients)
    {
        // Two packet requests plus the status request itself give a count of three.
        http_get(port(), "/packet.json");
        http_get(port(), "/packet.json");
        const auto status = ordered_json::parse(http_get(port(), "/status").body);
        EXPECT_EQ(status["connected_clients"], 3);
        EXPECT_EQ(status["mode"], "local");
        EXPECT_EQ(status["url"], "http://127.0.0.1:" + std::to_string(port()) + "/projection");
        std::vector<std::string> keys;
        for (const auto& [key, value] : status["details"].items())
            keys.push_back(key);
        // ElementsAre also checks order, which ordered_json keeps as inserted.
        EXPECT_THAT(keys,
            ::testing::ElementsAre("bind_host", "port", "token_path", "public_base_url", "audience_enabled",
                "audience_channels", "audience_clients", "audience_url", "audience_links", "audience_languages",
                "local_network_warning"));
        backend.stop();
        EXPECT_EQ(backend.get_status().connected_clients, 0);
    }

    TEST_F(WebBackendLanHttp, EveryPathNeedsTheTokenPrefix)
    {
        const std::string token = backend.token();
        ASSERT_EQ(token.size(), 14U);
        std::string wrong = token;
        // Only the last character changes, flipped between A and B so the result always differs
        // from the real token.
        wrong.back() = wrong.back() == 'A' ? 'B' : 'A';
        // The bare /token with no slash is 404, while /token/ serves the root. A wrong last
        // character, or an extra character after the token, gives 404.
        const std::pair<std::string, int> cases[] = {
            { "/projection", 404 },
            { "/packet.json", 404 },
            { "/" + token, 404 },
            { "/" + token + "/", 200 },
            { "/" + token + "/projection", 200 },
            { "/" + token + "/audience/static/audience.css", 200 },
            { "/" + wrong + "/projection", 404 },
            { "/" + token + "x/projection", 404 },
        };
        for (const auto& [target, status] : cases) {
            SCOPED_TRACE(target);
            const auto answer = http_get(port(), target);
            EXPECT_EQ(answer.status, status);
            if (status == 404) {
                EXPECT_EQ(answer.body, "");
            }
        }
        const auto redirect = http_get(port(), prefix() + "/audience?lang=FR");
        // The redirect keeps the prefix and lowers FR to fr.
        EXPECT_EQ(redirect.header("location"), prefix() + "/audience/watch?lang=fr");
    }

    TEST_F(WebBackendLanHttp, TheTokenNeverReachesTheLog)
    {
        // Request lines are logged at debug level, below what the shared capture keeps: a sink of its own.
        auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1024);
        // The sink and the module logger are both raised to debug so request lines reach the
        // 1024-entry ring buffer. Both are put back before the checks so later tests are
        // unaffected.
        add_log_sink(sink);
        sink->set_level(spdlog::level::debug);
        module_logger("output.web_backend")->set_level(spdlog::level::debug);
        http_get(port(), prefix() + "/projection");
        http_get(port(), prefix() + "x/projection");
        // A token one character short must also be logged without revealing it.
        http_get(port(), "/" + backend.token().substr(0, 13) + "/projection");
        // Stopping and starting logs the listening address again, which must show <token> in place
        // of the real token.
        backend.stop();
        backend.start();
        module_logger("output.web_backend")->set_level(spdlog::level::info);
        remove_log_sink(sink);
        const auto lines = sink->last_formatted();
        const auto logged = [&](const std::string& fragment) {
            return std::any_of(
                lines.begin(), lines.end(), [&](const auto& line) { return line.find(fragment) != std::string::npos; });
        };
        EXPECT_TRUE(logged("Web projection: GET /<token>/projection"));
        EXPECT_TRUE(logged("Web projection listening at http://" + web::advertised_host("0.0.0.0") + ":"
            + std::to_string(port()) + "/<token>/projection"));
        for (const auto& line : lines) {
            // Checks the first ten characters, so even part of the token in any line fails the
            // test.
            EXPECT_THAT(line, ::testing::Not(HasSubstr(backend.token().substr(0, 10))));
        }
        const auto status = http_get(port(), prefix() + "/status");
        // A LAN backend reports mode lan, token_path true and its bind host.
        EXPECT_THAT(status.body, HasSubstr("\"mode\":\"lan\""));
        EXPECT_THAT(status.body, HasSubstr("\"token_path\":true"));
        EXPECT_THAT(status.body, HasSubstr("\"bind_host\":\"0.0.0.0\""));
    }

    TEST(WebBackendStart, AnAddressInUseFailsTheStartAndShowsInTheStatus)
    {
        WebProjectionBackend first(testing::web_settings(0));
        first.start();
        // The second backend asks for the port the first is bound to, so its start throws and the
        // status keeps the system's error text.
        WebProjectionBackend second(testing::web_settings(first.port()));
        testing::LogCapture capture;
        EXPECT_THROW(second.start(), std::runtime_error);
        const auto status = second.get_status();
        EXPECT_FALSE(status.ready);
        EXPECT_TRUE(status.error);
        EXPECT_EQ(status.last_error, "Address already in use");
        EXPECT_EQ(status.mode, "stopped");
        EXPECT_TRUE(capture.contains("Could not start web projection backend"));
    }

    TEST(WebBackendStart, AStoppedLanBackendReportsStoppedAndKeepsItsPacket)
    {
        WebProjectionBackend backend(testing::web_settings(0, true));
        backend.start();
        backend.send_state(show_packet("A", "B"));
        backend.stop();
        EXPECT_EQ(backend.get_status().mode, "stopped");
        EXPECT_FALSE(backend.get_status().running);
        // A stopped backend reports no URL.
        EXPECT_EQ(backend.get_status().url, "");
        backend.start();
        // After a restart, the packet sent before the stop is served again under the current
        // token.
        EXPECT_EQ(
            ordered_json::parse(http_get(backend.port(), "/" + backend.token() + "/packet.json").body)["composed_text"],
            "A");
    }

} // namespace
} // namespace vormelle
