#pragma once

#include "output/output_backend.h"
#include "output/projection_packet.h"
#include "output/url_scope.h"
#include "web/audience_state.h"
#include "web/client_registry.h"
#include "web/http_server.h"

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle {

struct WebBackendSettings {
    std::string host = "127.0.0.1";
    int port = 8080; // 0 lets the system choose at start
    bool lan = false; // binds all interfaces and protects every URL with an access token
    std::string public_base_url;
    bool audience_enabled = true;
    std::optional<nlohmann::ordered_json> audience_channels; // map of the three channels to booleans
};

// The display-only web server: keeps the latest packet and serves the projection page, the packet, a status record
// and the audience pages with their event streams. Nothing a browser sends changes the show. All methods are safe
// from any thread; the lock order is the pipe lock first, then this backend's lock.
class WebProjectionBackend final : public OutputBackend, private web::WebSite, private web::HttpHandler {
public:
    explicit WebProjectionBackend(WebBackendSettings settings = {}, web::HttpServerTiming timing = {});
    WebProjectionBackend(const WebProjectionBackend&) = delete;
    WebProjectionBackend& operator=(const WebProjectionBackend&) = delete;
    ~WebProjectionBackend() override;

    std::string name() const override { return "web"; }
    // Throws std::runtime_error with the system's text when the address cannot be bound (kept in last_error).
    void start() override;
    void stop() override;
    bool is_running() const override;
    void send_state(const ProjectionPacket& packet) override;
    void pause() override;
    void resume() override;
    void blackout() override;
    void panic_black() override;
    void set_live_lock(bool enabled) override;
    OutputBackendStatus get_status() const override;

    // The stored packet's wire form. Before the first packet: only what output commands set (an empty map without).
    nlohmann::ordered_json snapshot() const override;

    const std::string& host() const { return m_host; }
    int port() const { return m_port; }
    bool lan() const { return m_lan; }
    const std::string& public_base_url() const { return m_public_base_url; }
    // The secret of every URL with `lan`; empty without. Give it to the operator only, never to a log.
    const std::string& token() const { return m_token; }

    std::string url() const;
    std::string projection_url(UrlScope scope = UrlScope::local) const;
    std::string audience_url(std::string_view channel = {}, UrlScope scope = UrlScope::local) const;
    nlohmann::ordered_json audience_links(UrlScope scope = UrlScope::local) const;
    std::string packet_url() const;
    std::string safe_url_for_logs() const;
    std::string external_base_url() const;
    std::string local_network_warning() const override;
    std::vector<audience::AudienceLanguage> audience_languages() const;

    void set_audience_settings(
        std::optional<bool> enabled = std::nullopt, std::optional<nlohmann::ordered_json> channels = std::nullopt);
    bool audience_enabled() const override;
    audience::AudienceChannels audience_channels() const override;

    int projection_client_count() const;
    int audience_client_count() const;

private:
    // web::WebSite, called by the router on the I/O thread.
    std::string access_token() const override { return m_token; }
    void mark_projection_client(const std::string& client_key) override;
    std::string status_json() const override;
    std::string packet_json() const override;
    // Loopback names, and the host of the public base address (a proxy on this machine forwards that name).
    bool serves_host(std::string_view host) const override;

    // web::HttpHandler, called on the I/O thread.
    web::WebResponse handle(const web::WebRequest& request) override;
    web::StreamEvent stream_event(const std::string& language) override;
    void stream_opened(const std::string& client_key) override;
    void stream_closed(const std::string& client_key) override;

    std::string local_base_url() const;
    std::string base_url(UrlScope scope) const;
    std::string loggable_target(std::string_view target) const;
    // Call with the lock held after every change of the stored packet.
    void packet_changed();
    // Applies an output command to the stored packet; `edited` (OutputField bits) names the fields it sets, which
    // are all a page sees before the first packet.
    template <typename Change> void change_packet(unsigned edited, Change change);

    const std::string m_host;
    std::atomic<int> m_port;
    const bool m_lan;
    const std::string m_token;
    const std::string m_public_base_url;

    mutable std::recursive_mutex m_mutex;
    ProjectionPacket m_packet;
    bool m_has_packet = false;
    unsigned m_edited_before_packet = 0; // PacketEdit bits
    nlohmann::ordered_json m_packet_map = nlohmann::ordered_json::object(); // the wire form of m_packet
    std::string m_packet_json = "{}";
    std::string m_last_packet_timestamp;
    std::string m_last_error;
    bool m_audience_enabled;
    audience::AudienceChannels m_audience_channels;
    mutable web::ClientRegistry m_projection_clients { std::chrono::seconds(15) };
    mutable web::ClientRegistry m_audience_clients { std::chrono::seconds(30) };

    std::mutex m_lifecycle;
    web::HttpServer m_server;
};

} // namespace vormelle
