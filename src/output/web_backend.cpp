/*
 * Serves the projection and audience pages over HTTP, acting as the request handler of its own
 * m_server. The controller hands it whole packets through send_state and output commands through
 * pause, resume, blackout, panic_black and set_live_lock. Each change, made under m_mutex,
 * rebuilds the cached packet map and its JSON text and notifies the server; packet.json, the
 * audience streams and the status are all derived from that cache. Links are built from the
 * advertised bind host, the port and, when one exists, the access token as the first path segment.
 * m_lifecycle serialises start and stop separately from m_mutex.
 */
#include "output/web_backend.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"
#include "web/audience_routes.h"
#include "web/url_text.h"

namespace vormelle {

using Json = nlohmann::ordered_json;

namespace {

    // The host name of a Host header or URL authority, lower case, without port or IPv6 brackets.
    std::string host_name(std::string_view authority)
    {
        // For example, "[::1]:8080" gives "::1" and "Example.COM:443" gives "example.com"; a
        // bracket that is never closed leaves the whole lower-cased text.
        std::string name = text::to_lower(text::trim(authority));
        if (name.starts_with("[")) {
            const std::size_t close = name.find(']');
            return close == std::string::npos ? name : name.substr(1, close - 1);
        }
        if (const std::size_t colon = name.find(':'); colon != std::string::npos)
            name.erase(colon);
        return name;
    }

    // LAN mode binds every interface; otherwise the configured host is used, or the loopback when
    // it is blank.
    std::string bind_host_for(const WebBackendSettings& settings)
    {
        if (settings.lan)
            return "0.0.0.0";
        const std::string host = text::trim(settings.host);
        return host.empty() ? "127.0.0.1" : host;
    }

} // namespace

// Missing audience channels are normalised from an empty map, and the server is given this object
// as its handler.
WebProjectionBackend::WebProjectionBackend(WebBackendSettings settings, web::HttpServerTiming timing)
    : m_host(bind_host_for(settings))
    , m_port(settings.port)
    , m_lan(settings.lan)
    // Any address other than the loopback can be reached from the network: it needs the token as LAN mode does.
    , m_token(settings.lan || !web::is_loopback_host(m_host) ? web::new_access_token() : std::string {})
    , m_public_base_url(web::normalize_public_base_url(settings.public_base_url))
    , m_audience_enabled(settings.audience_enabled)
    , m_audience_channels(audience::normalize_enabled_channels(settings.audience_channels.value_or(Json::object())))
    , m_server(static_cast<web::HttpHandler&>(*this), timing)
{
}

WebProjectionBackend::~WebProjectionBackend() { stop(); }

// Does nothing while the server runs. A port outside 0 to 65535 is refused before it is narrowed
// to unsigned short, and afterwards m_port holds the port the server returns. A failure is stored
// as last_error for the status and rethrown; a successful start clears it.
void WebProjectionBackend::start()
{
    std::lock_guard lifecycle(m_lifecycle);
    if (m_server.running())
        return;
    try {
        const int port = m_port;
        if (port < 0 || port > 65535)
            throw std::runtime_error("Invalid port: " + std::to_string(port));
        m_port = m_server.start(m_host, static_cast<unsigned short>(port));
    } catch (const std::exception& error) {
        {
            std::lock_guard lock(m_mutex);
            m_last_error = error.what();
        }
        web_log()->error("Could not start web projection backend: {}", error.what());
        throw;
    }
    {
        std::lock_guard lock(m_mutex);
        m_last_error.clear();
    }
    web_log()->info("Web projection listening at {}", safe_url_for_logs());
    if (!m_lan && !m_token.empty())
        web_log()->warn("Web projection bound to {}, which is not the loopback: every URL carries the access token, "
                        "as in LAN mode",
            m_host);
}

// m_lifecycle is taken before m_mutex, as start does; client counts restart from zero after a
// stop.
void WebProjectionBackend::stop()
{
    std::lock_guard lifecycle(m_lifecycle);
    m_server.stop();
    std::lock_guard lock(m_mutex);
    m_projection_clients.clear();
    m_audience_clients.clear();
}

bool WebProjectionBackend::is_running() const { return m_server.running(); }

// Callers hold m_mutex. Before any full packet, only the fields that commands have edited are
// published: pause alone yields {"output_state": "paused", "paused": true}.
void WebProjectionBackend::packet_changed()
{
    m_packet_map = m_has_packet ? m_packet.to_dict() : output_fields_map(m_packet, m_edited_before_packet);
    m_packet_json = audience::json_response(m_packet_map);
    m_server.notify_changed();
}

// Edited bits accumulate across commands. Once send_state has set m_has_packet, the whole packet
// is published and the bits are ignored.
template <typename Change> void WebProjectionBackend::change_packet(unsigned edited, Change change)
{
    std::lock_guard lock(m_mutex);
    change(m_packet);
    m_edited_before_packet |= edited;
    packet_changed();
}

// The stored packet is replaced whole, so output states set by earlier commands give way to the
// packet's own values.
void WebProjectionBackend::send_state(const ProjectionPacket& packet)
{
    std::lock_guard lock(m_mutex);
    m_packet = packet;
    m_has_packet = true;
    m_last_packet_timestamp = m_packet.timestamp;
    packet_changed();
}

namespace {

    unsigned fields(std::initializer_list<OutputField> named)
    {
        unsigned bits = 0;
        for (const OutputField field : named)
            bits |= static_cast<unsigned>(field);
        return bits;
    }

} // namespace

// Pausing leaves blackout and panic black as they were; resume clears all three.
void WebProjectionBackend::pause()
{
    change_packet(fields({ OutputField::output_state, OutputField::paused }), [](ProjectionPacket& packet) {
        packet.output_state = "paused";
        packet.paused = true;
    });
}

void WebProjectionBackend::resume()
{
    change_packet(
        fields({ OutputField::output_state, OutputField::paused, OutputField::blackout, OutputField::panic_black }),
        [](ProjectionPacket& packet) {
            packet.output_state = "normal";
            packet.paused = false;
            packet.blackout = false;
            packet.panic_black = false;
        });
}

// Blackout and panic black also empty composed_text, so a page gets no text to show.
void WebProjectionBackend::blackout()
{
    change_packet(fields({ OutputField::output_state, OutputField::blackout, OutputField::composed_text }),
        [](ProjectionPacket& packet) {
            packet.output_state = "blackout";
            packet.blackout = true;
            packet.composed_text.clear();
        });
}

void WebProjectionBackend::panic_black()
{
    change_packet(fields({ OutputField::output_state, OutputField::panic_black, OutputField::composed_text }),
        [](ProjectionPacket& packet) {
            packet.output_state = "panic_black";
            packet.panic_black = true;
            packet.composed_text.clear();
        });
}

void WebProjectionBackend::set_live_lock(bool enabled)
{
    change_packet(
        fields({ OutputField::live_lock }), [enabled](ProjectionPacket& packet) { packet.live_lock = enabled; });
}

Json WebProjectionBackend::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_packet_map;
}

// Counts, URLs, links and languages fall back to zero or empty while the server is stopped. ready
// needs a running server and no stored error, and token_path reports only whether a token exists.
OutputBackendStatus WebProjectionBackend::get_status() const
{
    const bool running = is_running();
    std::lock_guard lock(m_mutex);
    OutputBackendStatus status;
    status.backend_name = "web";
    status.running = running;
    status.ready = running && m_last_error.empty();
    status.error = !m_last_error.empty();
    status.last_error = m_last_error;
    status.last_packet_timestamp = m_last_packet_timestamp;
    status.connected_clients = running ? m_projection_clients.count() : 0;
    status.url = running ? url() : "";
    status.mode = running ? (m_lan ? "lan" : "local") : "stopped";
    Json& details = status.details;
    details["bind_host"] = m_host;
    details["port"] = m_port.load();
    details["token_path"] = !m_token.empty();
    details["public_base_url"] = m_public_base_url;
    details["audience_enabled"] = m_audience_enabled;
    details["audience_channels"] = m_audience_channels.to_dict();
    details["audience_clients"] = running ? m_audience_clients.count() : 0;
    details["audience_url"] = running ? audience_url({}, UrlScope::external) : "";
    details["audience_links"] = running ? audience_links(UrlScope::external) : Json::object();
    details["audience_languages"] = running ? audience::to_json(audience_languages()) : Json::array();
    details["local_network_warning"] = local_network_warning();
    return status;
}

std::string WebProjectionBackend::local_base_url() const
{
    std::string base = "http://" + web::advertised_host(m_host) + ":" + std::to_string(m_port.load());
    if (!m_token.empty())
        base += "/" + m_token;
    return base;
}

// When a public base address is set, the token is joined to it; otherwise external links equal
// local ones.
std::string WebProjectionBackend::external_base_url() const
{
    if (m_public_base_url.empty())
        return local_base_url();
    return web::public_base_with_token(m_public_base_url, m_token);
}

std::string WebProjectionBackend::base_url(UrlScope scope) const
{
    return scope == UrlScope::external ? external_base_url() : local_base_url();
}

std::string WebProjectionBackend::url() const { return projection_url(UrlScope::local); }

std::string WebProjectionBackend::projection_url(UrlScope scope) const { return base_url(scope) + "/projection"; }

// An empty channel, or "landing" after normalising, leads to the landing page; any other id
// becomes /audience/watch?lang= with the id form-encoded.
std::string WebProjectionBackend::audience_url(std::string_view channel, UrlScope scope) const
{
    const std::string id = audience::normalize_language_id(channel);
    if (id.empty() || id == "landing")
        return base_url(scope) + "/audience";
    return base_url(scope) + "/audience/watch?lang=" + web::form_encode(id);
}

// The landing link comes first, then one link per available language keyed by its channel, or by
// its id when the channel is empty. Then each channel of CHANNEL_ORDER not yet present is added,
// so a language's own link wins over the default one.
Json WebProjectionBackend::audience_links(UrlScope scope) const
{
    Json links = Json::object();
    links["landing"] = audience_url({}, scope);
    for (const auto& language : audience_languages()) {
        const std::string& key = language.channel.empty() ? language.id : language.channel;
        links[key] = audience_url(language.id, scope);
    }
    for (const auto channel : audience::CHANNEL_ORDER) {
        const std::string key(channel);
        if (!links.contains(key))
            links[key] = audience_url(channel, scope);
    }
    return links;
}

std::string WebProjectionBackend::packet_url() const { return local_base_url() + "/packet.json"; }

// Same shape as url(), but with the token replaced by "<token>".
std::string WebProjectionBackend::safe_url_for_logs() const
{
    if (m_token.empty())
        return url();
    return "http://" + web::advertised_host(m_host) + ":" + std::to_string(m_port.load()) + "/<token>/projection";
}

// Warns only when binding every interface with no public base while the advertised host still
// starts with "127.".
std::string WebProjectionBackend::local_network_warning() const
{
    if (!m_public_base_url.empty())
        return {};
    if (m_host == "0.0.0.0" && web::advertised_host(m_host).starts_with("127."))
        return "Could not detect local network IP. Check Wi-Fi/network settings.";
    return {};
}

// Computed on each call from the cached packet map and the current channel settings and switch.
std::vector<audience::AudienceLanguage> WebProjectionBackend::audience_languages() const
{
    std::lock_guard lock(m_mutex);
    return audience::available_audience_languages(m_packet_map, m_audience_channels, m_audience_enabled);
}

// A nullopt argument leaves that setting unchanged; the server is notified even when both are
// nullopt.
void WebProjectionBackend::set_audience_settings(std::optional<bool> enabled, std::optional<Json> channels)
{
    std::lock_guard lock(m_mutex);
    if (enabled)
        m_audience_enabled = *enabled;
    if (channels)
        m_audience_channels = audience::normalize_enabled_channels(*channels);
    m_server.notify_changed();
}

bool WebProjectionBackend::audience_enabled() const
{
    std::lock_guard lock(m_mutex);
    return m_audience_enabled;
}

audience::AudienceChannels WebProjectionBackend::audience_channels() const
{
    std::lock_guard lock(m_mutex);
    return m_audience_channels;
}

// Zero while the server is stopped, whatever the tracker still holds.
int WebProjectionBackend::projection_client_count() const
{
    std::lock_guard lock(m_mutex);
    return is_running() ? m_projection_clients.count() : 0;
}

int WebProjectionBackend::audience_client_count() const
{
    std::lock_guard lock(m_mutex);
    return is_running() ? m_audience_clients.count() : 0;
}

void WebProjectionBackend::mark_projection_client(const std::string& client_key)
{
    std::lock_guard lock(m_mutex);
    m_projection_clients.mark(client_key);
}

std::string WebProjectionBackend::status_json() const { return audience::json_response(get_status().to_dict()); }

std::string WebProjectionBackend::packet_json() const
{
    std::lock_guard lock(m_mutex);
    return m_packet_json;
}

// Any first path segment is masked, not only the right token: "/abc/projection" logs as
// "/<token>/projection" and "/abc" as "/<token>".
std::string WebProjectionBackend::loggable_target(std::string_view target) const
{
    if (m_token.empty())
        return std::string(target);
    // The first path segment is where the token goes; a near miss must not reach the log either.
    const auto second_slash = target.size() > 1 ? target.find('/', 1) : std::string_view::npos;
    if (second_slash == std::string_view::npos)
        return "/<token>";
    return "/<token>" + std::string(target.substr(second_slash));
}

web::WebResponse WebProjectionBackend::handle(const web::WebRequest& request)
{
    web_log()->debug("Web projection: {} {}", text::sanitize_utf8(request.method),
        text::sanitize_utf8(loggable_target(request.target)));
    return web::route_web_request(request, *this);
}

// The payload is built under m_mutex from the cached map. Its signature and the serialised event
// text are made after the lock is released, and the text is shared as a const string.
web::StreamEvent WebProjectionBackend::stream_event(const std::string& language)
{
    Json payload;
    {
        std::lock_guard lock(m_mutex);
        payload = audience::audience_payload(m_packet_map, language, m_audience_channels, m_audience_enabled);
    }
    return { audience::state_signature(payload), std::make_shared<const std::string>(audience::sse_event(payload)) };
}

// Opening pins the key in both trackers; closing unpins it from the projection tracker but removes
// it from the audience tracker.
void WebProjectionBackend::stream_opened(const std::string& client_key)
{
    std::lock_guard lock(m_mutex);
    m_projection_clients.pin(client_key);
    m_audience_clients.pin(client_key);
}

void WebProjectionBackend::stream_closed(const std::string& client_key)
{
    std::lock_guard lock(m_mutex);
    m_projection_clients.unpin(client_key);
    m_audience_clients.remove(client_key);
}

bool WebProjectionBackend::serves_host(std::string_view host) const
{
    if (web::WebSite::serves_host(host))
        return true;
    const std::size_t scheme_end = m_public_base_url.find("://");
    if (scheme_end == std::string::npos)
        return false;
    const std::string_view rest = std::string_view(m_public_base_url).substr(scheme_end + 3);
    const std::string_view authority = rest.substr(0, rest.find('/'));
    return !authority.empty() && host_name(authority) == host_name(host);
}

} // namespace vormelle
