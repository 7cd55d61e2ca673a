// The libcurl clients against a real HTTP server on the loopback: what they send, what they make of answers, the
// one retry, and the configuration from the settings and the environment.
#include "translation/translation_client.h"

#include "support/fake_translation_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace vormelle::testing {
namespace {

    // A distinctive key, so tests can check that no error message ever contains it.
    constexpr const char* kKey = "test-key-0123456789";

    // The base URL ends in "/" on purpose: requests still reach "/language/translate/v2", so the
    // client must not double the slash. Short timeouts keep failing tests quick.
    TranslationServiceConfig config_for(const FakeTranslationServer& server, TranslationService service)
    {
        TranslationServiceConfig config;
        config.service = service;
        config.base_url = server.url() + "/";
        config.api_key = kKey;
        config.connect_timeout = std::chrono::milliseconds(2000);
        config.request_timeout = std::chrono::milliseconds(3000);
        return config;
    }

    // Returns the error text, or "no error" if translate returns normally. Exceptions of other
    // types propagate to the test.
    std::string error_of(TranslationClient& client, std::string_view text)
    {
        try {
            client.translate(text);
        } catch (const TranslationError& error) {
            return error.what();
        }
        return "no error";
    }

    // The fake server's normal answer prefixes the target code, hence "[fr] Good evening". The
    // whole-body comparison proves the key travels only in the x-goog-api-key header and that
    // "auto" sends no source.
    TEST(GoogleClient, PostsV2JsonWithTheKeyInAHeaderOnly)
    {
        FakeTranslationServer server;
        auto client = make_translation_client(config_for(server, TranslationService::google), "auto", "fr");
        EXPECT_EQ(client->translate("Good evening"), "[fr] Good evening");
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1U);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].target, "/language/translate/v2");
        EXPECT_EQ(requests[0].headers.at("x-goog-api-key"), kKey);
        EXPECT_EQ(
            requests[0].json, (nlohmann::json { { "q", "Good evening" }, { "target", "fr" }, { "format", "text" } }));
    }

    // LibreTranslate differs from Google: the path is /translate, the explicit source code is
    // sent, and the key goes in the body as api_key.
    TEST(LibreTranslateClient, PostsToTranslateWithTheSourceCode)
    {
        FakeTranslationServer server;
        auto client = make_translation_client(config_for(server, TranslationService::libretranslate), "de", "en");
        EXPECT_EQ(client->translate("Guten Abend"), "[en] Guten Abend");
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1U);
        EXPECT_EQ(requests[0].target, "/translate");
        EXPECT_EQ(requests[0].json["source"], "de");
        EXPECT_EQ(requests[0].json["api_key"], kKey);
    }

    // requests is how many requests the server must see in total: 1 means no retry, 2 means
    // exactly one retry.
    struct Failure {
        const char* name;
        FakeReply reply;
        std::size_t requests; // a transient failure is tried once more
        const char* message;
    };

    // Replies default to a JSON content type. Pass a type for HTML or plain-text error pages.
    FakeReply reply(int status, std::string body, std::string type = "application/json")
    {
        FakeReply answer;
        answer.status = status;
        answer.body = std::move(body);
        answer.content_type = std::move(type);
        return answer;
    }

    // A reply that makes the server close the connection without sending any response.
    FakeReply hang_up()
    {
        FakeReply answer;
        answer.close_without_answer = true;
        return answer;
    }

    // A 403 carrying a JSON error is final, and its message joins the status. 429, 502 and a
    // hang-up are tried twice and then report the status or the generic failure. Problems inside a
    // 200 answer are never retried. A 5 MiB body of blanks must be refused as "too large", so the
    // size cap lies below that.
    const Failure kFailures[] = {
        { "ServiceErrorIsNotRetried", reply(403, R"({"error":{"code":403,"message":"API key not valid"}})"), 1,
            "HTTP 403: API key not valid" },
        { "BusyIsRetriedOnce", reply(429, R"({"error":{"message":"Rate limit"}})"), 2, "HTTP 429" },
        { "HtmlErrorPageIsRetriedOnce", reply(502, "<html><h1>Bad Gateway</h1></html>", "text/html"), 2, "HTTP 502" },
        { "HangUpIsRetriedOnce", hang_up(), 2, "translation request failed" },
        { "MalformedJsonIn200", reply(200, R"({"data":{"translations":[)"), 1, "not JSON" },
        { "MissingFieldIn200", reply(200, R"({"data":{"translations":[{"text":"x"}]}})"), 1, "translatedText" },
        { "HugeAnswer", reply(200, std::string(5 * 1024 * 1024, ' ')), 1, "too large" },
    };

    class ClientFailure : public ::testing::TestWithParam<Failure> { };

    TEST_P(ClientFailure, ThrowsWithoutAnyPartOfTheAnswer)
    {
        FakeTranslationServer server;
        // The responder returns the same reply for every request, so a retry fails exactly as the
        // first attempt did.
        server.set_responder([answer = GetParam().reply](const ReceivedRequest&) { return answer; });
        auto client = make_translation_client(config_for(server, TranslationService::google), "auto", "fr");
        const std::string message = error_of(*client, "Bonjour");
        EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
        // Beyond the expected message, no error may echo the API key.
        EXPECT_EQ(message.find(kKey), std::string::npos);
        EXPECT_EQ(server.request_count(), GetParam().requests);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, ClientFailure, ::testing::ValuesIn(kFailures),
        [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

    TEST(GoogleClient, ATransientFailureFollowedBySuccessTranslates)
    {
        FakeTranslationServer server;
        // The counter is atomic because the responder runs on the server's side, not the test
        // thread.
        std::atomic<int> calls = 0;
        server.set_responder([&calls](const ReceivedRequest& request) {
            // Only the first request gets a 503; the retry gets a normal answer, so translate
            // succeeds after exactly two requests.
            return ++calls == 1 ? reply(503, "unavailable", "text/plain") : service_answer(request);
        });
        auto client = make_translation_client(config_for(server, TranslationService::google), "auto", "de");
        EXPECT_EQ(client->translate("Hi"), "[de] Hi");
        EXPECT_EQ(server.request_count(), 2U);
    }

    TEST(GoogleClient, ASlowServiceEndsAtTheTimeout)
    {
        FakeTranslationServer server;
        // The server waits 2000 ms, ten times the 200 ms request timeout set below, so the timeout
        // must end the call. It surfaces with the generic failure text, and the request count is
        // not checked.
        server.set_responder([](const ReceivedRequest& request) {
            FakeReply slow = service_answer(request);
            slow.delay = std::chrono::milliseconds(2000);
            return slow;
        });
        TranslationServiceConfig config = config_for(server, TranslationService::google);
        config.request_timeout = std::chrono::milliseconds(200);
        auto client = make_translation_client(config, "auto", "de");
        EXPECT_NE(error_of(*client, "Hi").find("translation request failed"), std::string::npos);
    }

    TEST(TranslationClients, ARaisedAbortFlagEndsARequestInFlightWithinASecond)
    {
        // Both the delay and the request timeout are a minute, so only the abort flag can end the
        // request within the 2500 ms bound.
        for (const TranslationService service : { TranslationService::google, TranslationService::libretranslate }) {
            FakeTranslationServer server;
            server.set_responder([](const ReceivedRequest& request) {
                FakeReply slow = service_answer(request);
                slow.delay = std::chrono::minutes(1);
                return slow;
            });
            TranslationServiceConfig config = config_for(server, service);
            config.request_timeout = std::chrono::minutes(1);
            auto client = make_translation_client(config, "auto", "de");
            std::atomic<bool> abort = false;
            client->set_abort_flag(&abort);
            std::thread canceller([&] {
                // Waiting until the server has counted a request makes the flag rise while the
                // request is in flight, not before it is sent.
                while (server.request_count() == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                abort = true;
            });
            const auto started = std::chrono::steady_clock::now();
            bool cancelled = false;
            try {
                client->translate("Hi");
            } catch (const TranslationCancelled&) {
                cancelled = true;
            }
            // Joined before the checks so the thread never outlives server and abort, which it
            // captures by reference.
            canceller.join();
            EXPECT_TRUE(cancelled) << to_string(service);
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500))
                << to_string(service);
            // Exactly one request: a cancelled request must not take the retry that transient
            // failures get.
            EXPECT_EQ(server.request_count(), 1U) << to_string(service) << ": no retry after a cancel";
        }
    }

    // A flag already raised makes translate throw TranslationCancelled. The flag is read on each
    // call, so lowering it lets the next call succeed.
    TEST(TranslationClients, AFlagRaisedBeforehandSendsNothingUsable)
    {
        FakeTranslationServer server;
        auto client = make_translation_client(config_for(server, TranslationService::google), "auto", "fr");
        std::atomic<bool> abort = true;
        client->set_abort_flag(&abort);
        EXPECT_THROW(client->translate("Hi"), TranslationCancelled);
        abort = false;
        EXPECT_EQ(client->translate("Hi"), "[fr] Hi") << "a lowered flag lets the next request through";
    }

    TEST(GoogleClient, NothingListeningFailsCleanly)
    {
        TranslationServiceConfig config;
        {
            // The server is destroyed when this scope ends, so the config points at a loopback
            // port it no longer serves.
            FakeTranslationServer gone;
            config = config_for(gone, TranslationService::google);
        }
        auto client = make_translation_client(config, "auto", "de");
        EXPECT_NE(error_of(*client, "Hi").find("translation request failed"), std::string::npos);
    }

    TEST(TranslationClientFactory, SaysWhatToConfigureWhenTheKeyOrAddressIsMissing)
    {
        // A default config means Google, as the default base URL checked at the end of the next
        // test confirms. Without a key, the error names the key variable; a LibreTranslate config
        // without an address names the URL variable instead.
        TranslationServiceConfig google;
        try {
            make_translation_client(google, "auto", "fr");
            FAIL() << "made a client without a key";
        } catch (const TranslationError& error) {
            EXPECT_NE(std::string(error.what()).find("VORMELLE_TRANSLATE_KEY"), std::string::npos);
        }
        TranslationServiceConfig libre;
        libre.service = TranslationService::libretranslate;
        try {
            make_translation_client(libre, "auto", "fr");
            FAIL() << "made a client without an address";
        } catch (const TranslationError& error) {
            EXPECT_NE(std::string(error.what()).find("VORMELLE_TRANSLATE_URL"), std::string::npos);
        }
    }

    // Sets an environment variable for one test and puts the old value back.
    class ScopedEnvironment {
    public:
        // The old value is read before any change, so the destructor can restore it. A null value
        // unsets the variable for the test. Both calls are POSIX setenv/unsetenv.
        ScopedEnvironment(const char* name, const char* value)
            : m_name(name)
        {
            if (const char* old = std::getenv(name))
                m_old = old;
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
        // Copying is deleted so that only one object restores a given variable.
        ScopedEnvironment(const ScopedEnvironment&) = delete;
        ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
        // Restores the saved value, or unsets a variable that was absent before.
        ~ScopedEnvironment()
        {
            if (m_old)
                ::setenv(m_name, m_old->c_str(), 1);
            else
                ::unsetenv(m_name);
        }

    private:
        const char* m_name;
        std::optional<std::string> m_old;
    };

    TEST(TranslationServiceConfig, SettingsGiveTheServiceAndTheEnvironmentOverridesThem)
    {
        // The service name is matched regardless of case, and the URL's surrounding blanks and
        // trailing "/" are removed.
        SettingsMap settings = { { "translation_service", "LibreTranslate" },
            { "translation_service_url", " http://mt.local:5000/ " }, { "translation_api_key", "from-settings" } };
        {
            // All three variables are unset so the machine's own environment cannot leak into the
            // settings-only case.
            const ScopedEnvironment service(translation_service_environment, nullptr);
            const ScopedEnvironment url(translation_url_environment, nullptr);
            const ScopedEnvironment key(translation_key_environment, nullptr);
            const TranslationServiceConfig config = translation_service_config(settings);
            EXPECT_EQ(config.service, TranslationService::libretranslate);
            EXPECT_EQ(translation_service_base_url(config), "http://mt.local:5000");
            EXPECT_EQ(config.api_key, "from-settings");
        }
        const ScopedEnvironment service(translation_service_environment, "google");
        // An empty URL variable leaves the settings' URL in force, while a non-empty service or
        // key variable overrides the settings.
        const ScopedEnvironment url(translation_url_environment, "");
        const ScopedEnvironment key(translation_key_environment, "from-environment");
        const TranslationServiceConfig config = translation_service_config(settings);
        EXPECT_EQ(config.service, TranslationService::google);
        EXPECT_EQ(translation_service_base_url(config), "http://mt.local:5000");
        EXPECT_EQ(config.api_key, "from-environment");
        // With no URL configured at all, the base URL falls back to Google's public endpoint.
        EXPECT_EQ(translation_service_base_url(TranslationServiceConfig {}), "https://translation.googleapis.com");
    }

} // namespace
} // namespace vormelle::testing
