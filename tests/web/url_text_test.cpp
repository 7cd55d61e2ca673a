/*
 * Checks the web layer's text helpers. It covers public base URL normalisation and token suffixes,
 * query decoding and form encoding, access token creation and comparison, and the host advertised
 * for a bind address. It also covers ClientRegistry's count of clients seen within a time window.
 */
#include "web/client_registry.h"
#include "web/url_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace vormelle::web {
namespace {

    TEST(PublicBaseUrl, Normalisation)
    {
        // Input is trimmed and trailing slashes dropped. A bare host gets https, while a host with
        // a port gets http. A scheme already given keeps its case, and a value with its own
        // scheme-like prefix is left as it is.
        const std::pair<std::string, std::string> cases[] = {
            { "", "" },
            { "   ", "" },
            { "show.example.org", "https://show.example.org" },
            // A host with a port and no scheme is a plain HTTP server such as ours.
            { "192.168.1.20:8080", "http://192.168.1.20:8080" },
            { "localhost:8080", "http://localhost:8080" },
            { "show.example.org:8443/surtitles/", "http://show.example.org:8443/surtitles" },
            { " http://x.example/// ", "http://x.example" },
            { "HTTPS://X.example/path/", "HTTPS://X.example/path" },
            { "a+b.c-d:rest", "a+b.c-d:rest" },
        };
        for (const auto& [value, expected] : cases) {
            SCOPED_TRACE(value);
            EXPECT_EQ(normalize_public_base_url(value), expected);
        }
        // The token is added once as a last path segment. It is not added again if already there,
        // and an empty token leaves the base unchanged.
        EXPECT_EQ(public_base_with_token("https://x.example", "TOKEN"), "https://x.example/TOKEN");
        EXPECT_EQ(public_base_with_token("https://x.example/TOKEN", "TOKEN"), "https://x.example/TOKEN");
        EXPECT_EQ(public_base_with_token("https://x.example", ""), "https://x.example");
    }

    TEST(QueryText, DecodingAndEncoding)
    {
        // Plus stays a plus unless the second argument asks for form decoding. Incomplete or
        // invalid escapes are kept as written.
        EXPECT_EQ(percent_decode("a%20b+c%2"), "a b+c%2");
        EXPECT_EQ(percent_decode("a%20b+c", true), "a b c");
        EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
        // Letters, digits, hyphen, tilde, underscore and dot stay as they are. A space becomes +,
        // and other bytes, including each UTF-8 byte of é, become uppercase %XX.
        EXPECT_EQ(form_encode("pt-br a&b/é~_."), "pt-br+a%26b%2F%C3%A9~_.");
        // Empty values are skipped, so the first non-empty one wins. A semicolon also separates
        // pairs, and a key without = gives no value.
        EXPECT_EQ(first_query_value("lang=&lang=fr&lang=de", "lang"), "fr");
        EXPECT_EQ(first_query_value("x=1;lang=a+b%21", "lang"), "a b!");
        EXPECT_EQ(first_query_value("lang", "lang"), std::nullopt);
        EXPECT_EQ(first_query_value("", "lang"), std::nullopt);
        // Whatever bytes arrive, the value handed on is valid UTF-8.
        const auto broken = first_query_value("lang=%FF%FE", "lang");
        ASSERT_TRUE(broken);
        EXPECT_NE(*broken, "\xFF\xFE");
    }

    TEST(AccessToken, FourteenUrlSafeCharactersFromTheSecureSource)
    {
        std::set<std::string> seen;
        // Fifty tokens, each 14 URL-safe characters and all different.
        for (int i = 0; i < 50; ++i) {
            const std::string token = new_access_token();
            EXPECT_THAT(token, ::testing::MatchesRegex("[A-Za-z0-9_-]{14}"));
            seen.insert(token);
        }
        EXPECT_EQ(seen.size(), 50U);
        EXPECT_TRUE(secrets_equal("abc", "abc"));
        EXPECT_FALSE(secrets_equal("abc", "abd"));
        // Different lengths compare unequal, and two empty secrets compare equal.
        EXPECT_FALSE(secrets_equal("abc", "abcd"));
        EXPECT_TRUE(secrets_equal("", ""));
    }

    TEST(AdvertisedHost, BindAddressUnlessAllInterfaces)
    {
        EXPECT_EQ(advertised_host("127.0.0.1"), "127.0.0.1");
        EXPECT_EQ(advertised_host("10.1.2.3"), "10.1.2.3");
        // For the all-interfaces address a concrete host is advertised in its place.
        const std::string any = advertised_host("0.0.0.0");
        EXPECT_FALSE(any.empty());
        EXPECT_NE(any, "0.0.0.0");
    }

    TEST(ClientRegistryCount, WindowPinsAndRemoval)
    {
        using namespace std::chrono_literals;
        ClientRegistry registry(15s);
        const auto start = ClientRegistry::Clock::now();
        registry.mark("a", start);
        registry.mark("b", start + 10s);
        registry.pin("stream");
        // At 12s both marks are in the 15s window, plus the pinned key, which gives 3. At 16s, "a"
        // is 16s old and drops out.
        EXPECT_EQ(registry.count(start + 12s), 3);
        EXPECT_EQ(registry.count(start + 16s), 2); // "a" is older than the window
        EXPECT_EQ(registry.count(start + 60s), 1); // a pinned key never expires
        // Unpinning counts as a mark at 60s, so the key stays until the window passes at 75s:
        // counted at 70s, gone at 76s.
        registry.unpin("stream", start + 60s);
        EXPECT_EQ(registry.count(start + 70s), 1);
        EXPECT_EQ(registry.count(start + 76s), 0);
        registry.mark("c", start);
        // remove drops a key at once, even one marked at the very time being counted.
        registry.remove("c");
        EXPECT_EQ(registry.count(start), 0);
    }

} // namespace
} // namespace vormelle::web
