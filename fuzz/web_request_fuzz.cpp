// Feeds arbitrary bytes to the web server's request path: the HTTP head parser with the server's limits, then the
// router (token check, query values, static names, redirects, pages) with and without an access token.

#include <utility> // before Asio: Boost 1.74 with GCC 12 needs std::exchange declared first

#include "output/projection_packet.h"
#include "web/audience_routes.h"
#include "web/http_server.h"
#include "web/request_router.h"

#include <cstdint>
#include <string>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace {

using namespace vormelle;

class FuzzSite : public web::WebSite {
public:
    explicit FuzzSite(std::string token)
        : m_token(std::move(token))
    {
        ProjectionPacketArguments arguments;
        arguments.slide_count = 3;
        arguments.original = "Bonjour & <b>";
        arguments.translation_1 = "Hello";
        arguments.translation_2 = "Hallo";
        arguments.language_1 = "en";
        arguments.language_2 = "de";
        m_packet = build_projection_packet(arguments).to_dict();
    }
    std::string access_token() const override { return m_token; }
    void mark_projection_client(const std::string&) override { }
    std::string status_json() const override { return "{}"; }
    std::string packet_json() const override { return audience::json_response(m_packet); }
    audience::Json snapshot() const override { return m_packet; }
    bool audience_enabled() const override { return true; }
    audience::AudienceChannels audience_channels() const override { return {}; }
    std::string local_network_warning() const override { return {}; }

private:
    std::string m_token;
    audience::Json m_packet;
};

void route_both(const web::WebRequest& request)
{
    static FuzzSite open_site("");
    static FuzzSite token_site("AbCdEfGhIjKlMn");
    const auto plain = web::route_web_request(request, open_site);
    const auto guarded = web::route_web_request(request, token_site);
    if (plain.status < 200 || guarded.status < 200)
        __builtin_trap();
    // Whatever the target, the token-less answer never reaches a token-guarded route.
    if (request.target.rfind("/AbCdEfGhIjKlMn/", 0) != 0 && guarded.status != 404 && guarded.status != 501)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace http = boost::beast::http;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The router alone, on the first line split as "METHOD TARGET".
    const auto line_end = bytes.find_first_of("\r\n");
    const std::string line = bytes.substr(0, line_end);
    const auto space = line.find(' ');
    web::WebRequest direct;
    direct.method = line.substr(0, space);
    direct.target = space == std::string::npos ? std::string {} : line.substr(space + 1);
    direct.client_key = "127.0.0.1:1:1";
    route_both(direct);

    // The parser with the server's limits, then the router on what it accepted.
    http::request_parser<http::empty_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(web::kRequestHeadLimit));
    parser.eager(false);
    boost::beast::error_code error;
    parser.put(boost::asio::buffer(bytes), error);
    if (!error && parser.is_header_done()) {
        const auto& request = parser.get();
        // The Host header as the server passes it on, so the host check meets fuzzed names too.
        const auto host = request.find(http::field::host);
        web::WebRequest parsed { std::string(request.method_string()), std::string(request.target()), "::1:2:3",
            host == request.end() ? std::string() : std::string(host->value()) };
        route_both(parsed);
    }
    return 0;
}
