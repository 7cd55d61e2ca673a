/*
 * Turns each GET request into a response value. The access-token prefix, when one is set, is
 * checked and stripped from the path, the client is marked, and the remaining path is matched
 * exactly against the projection and audience endpoints. Redirects and event streams are only
 * marked by their kind here, and the server carries them out. A wrong token and an unknown path
 * both get an empty 404.
 */
#include "web/request_router.h"

#include "core/app/logging.h"
#include "web/audience_routes.h"
#include "web/projection_page.h"
#include "web/url_text.h"

#include <nlohmann/json.hpp>

namespace vormelle::web {

namespace {

    // The trailing slash is part of the prefix, so "/audience/static" alone falls through to 404,
    // and everything after the prefix is the encoded file name.
    constexpr std::string_view kStaticPrefix = "/audience/static/";

    WebResponse plain(int status, std::string content_type, std::string body)
    {
        WebResponse response;
        response.status = status;
        response.content_type = std::move(content_type);
        response.body = std::move(body);
        return response;
    }

    WebResponse not_found() { return plain(404, "text/plain", {}); }

    WebResponse json(std::string body) { return plain(200, "application/json; charset=utf-8", std::move(body)); }

    WebResponse html(std::string body) { return plain(200, "text/html; charset=utf-8", std::move(body)); }

    // The path with the token prefix removed ("/TOKEN/x" → "/x"), or absent when the token does not match. The
    // comparison takes the same time for every wrong token of the right length.
    std::optional<std::string_view> strip_token(std::string_view path, const std::string& token)
    {
        // An empty token means no prefix at all, and the path is used unchanged.
        if (token.empty())
            return path;
        // For the token "abc", the prefix "/abc/" has length 5. For "/abc/packet.json", the
        // character at index 4 is '/', the compared slice is "abc", and "/packet.json" is
        // returned. A bare "/abc" is too short and is rejected.
        const std::size_t prefix_length = token.size() + 2;
        if (path.size() < prefix_length || path[0] != '/' || path[prefix_length - 1] != '/')
            return std::nullopt;
        if (!secrets_equal(path.substr(1, token.size()), token))
            return std::nullopt;
        return path.substr(prefix_length - 1);
    }

    WebResponse landing_redirect(std::string_view request_path, std::string_view query)
    {
        // "lang" takes precedence over "channel"; when both are missing, the empty string is
        // normalized.
        std::string requested = first_query_value(query, "lang").value_or("");
        if (requested.empty())
            requested = first_query_value(query, "channel").value_or("");
        std::string path(request_path);
        // Trailing slashes are dropped so "/audience/" does not produce "//watch". The raw path
        // still carries the token prefix, so "/abc/audience/?lang=x" redirects to
        // "/abc/audience/watch?lang=…".
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        WebResponse response;
        response.kind = ResponseKind::redirect;
        response.status = 302;
        response.location = path + "/watch?lang=" + form_encode(audience::normalize_language_id(requested));
        return response;
    }

    WebResponse watch_page(const WebSite& site, const std::string& requested)
    {
        const audience::Json packet = site.snapshot();
        const auto record
            = audience::resolve_audience_language(packet, requested, site.audience_channels(), site.audience_enabled());
        std::string language;
        std::string label;
        if (record) {
            // A resolved record supplies its id, or its channel when the id is empty. Without a
            // record, the requested value serves as both language and label, with "original" and
            // "Subtitle" used when nothing was requested.
            language = record->id.empty() ? record->channel : record->id;
            label = record->label;
        } else {
            language = requested.empty() ? "original" : requested;
            label = requested.empty() ? "Subtitle" : requested;
        }
        return html(audience::render_watch(audience::show_title_from_packet(packet), language, label));
    }

    WebResponse landing_page(const WebSite& site)
    {
        const audience::Json packet = site.snapshot();
        const bool enabled = site.audience_enabled();
        const auto languages = audience::available_audience_languages(packet, site.audience_channels(), enabled);
        return html(audience::render_index(
            audience::show_title_from_packet(packet), languages, enabled, site.local_network_warning()));
    }

    WebResponse languages_json(const WebSite& site)
    {
        const bool enabled = site.audience_enabled();
        audience::Json out = audience::Json::object();
        out["enabled"] = enabled;
        out["languages"] = audience::to_json(
            audience::available_audience_languages(site.snapshot(), site.audience_channels(), enabled));
        out["warning"] = site.local_network_warning();
        return json(audience::json_response(out));
    }

    WebResponse static_file(std::string_view encoded_name)
    {
        try {
            // The name is percent-decoded before lookup. A missing asset is answered 404 here
            // instead of reaching the 500 handler in route_web_request.
            auto asset = audience::static_asset(percent_decode(encoded_name));
            return plain(200, std::move(asset.content_type), std::move(asset.bytes));
        } catch (const audience::FileNotFoundError&) {
            return not_found();
        }
    }

} // namespace

// An empty Host header is accepted, as is any loopback host.
bool WebSite::serves_host(std::string_view host) const { return host.empty() || is_loopback_host(host); }

WebResponse route_web_request(const WebRequest& request, WebSite& site)
{
    if (request.method != "GET")
        return plain(501, "text/plain", "Not Implemented");
    // The host check applies only without a token: then only loopback or hostless requests are
    // served. With a token set, any host passes and the token alone gates access.
    if (site.access_token().empty() && !site.serves_host(request.host))
        return plain(403, "text/plain", {});

    const std::string_view target = request.target;
    // The target splits at the first '?'; without one, the whole target is the path and the query
    // is empty.
    const auto question = target.find('?');
    const std::string_view raw_path = target.substr(0, question);
    const std::string_view query
        = question == std::string_view::npos ? std::string_view {} : target.substr(question + 1);

    const auto path = strip_token(raw_path, site.access_token());
    if (!path)
        return not_found();
    // The client is marked only after the token check passes, so requests with a wrong token are
    // never recorded.
    site.mark_projection_client(request.client_key);

    try {
        if (*path == "/status")
            return json(site.status_json());
        if (*path == "/packet.json")
            return json(site.packet_json());
        if (path->starts_with(kStaticPrefix))
            return static_file(path->substr(kStaticPrefix.size()));
        if (*path == "/audience/languages.json")
            return languages_json(site);
        // The response carries no body, only its kind, content type and requested language.
        if (*path == "/audience/events") {
            WebResponse response;
            response.kind = ResponseKind::event_stream;
            response.content_type = "text/event-stream; charset=utf-8";
            response.stream_language = first_query_value(query, "lang").value_or("");
            return response;
        }
        if (*path == "/audience/watch")
            return watch_page(site, first_query_value(query, "lang").value_or(""));
        if (*path == "/audience") {
            // Either parameter being present triggers the redirect to the watch page; with neither
            // present, the language list is rendered.
            const bool has_choice = first_query_value(query, "lang") || first_query_value(query, "channel");
            return has_choice ? landing_redirect(raw_path, query) : landing_page(site);
        }
        // Under a token, "/abc/" maps to "/", and the page's relative "packet.json" fetch keeps
        // the token in its path.
        if (*path == "/" || *path == "/projection")
            return html(std::string(projection_page_html()));
    } catch (const audience::FileNotFoundError& error) {
        // A page template missing from the installation fails this request only.
        module_log<"output.web_backend">()->error("Web projection: {}", error.what());
        // Only FileNotFoundError is caught here; any other exception propagates to the caller.
        return plain(500, "text/plain", {});
    }
    return not_found();
}

} // namespace vormelle::web
