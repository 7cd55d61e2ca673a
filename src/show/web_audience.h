#pragma once

#include "output/url_scope.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vormelle {

// Web server address settings to change; an absent field keeps the stored value.
struct WebServerChange {
    std::optional<std::string> host = std::nullopt;
    std::optional<int> port = std::nullopt;
    std::optional<bool> lan = std::nullopt;
    std::optional<std::string> public_base_url = std::nullopt;
};

// Whether a started web backend becomes the selected output or runs beside the projection window.
enum class WebBackendPlacement { selected, beside_window };

// Audience Mode switches to change; an absent field keeps the stored value.
struct AudienceModeChange {
    std::optional<bool> enabled = std::nullopt;
    std::optional<bool> original = std::nullopt;
    std::optional<bool> translation_1 = std::nullopt;
    std::optional<bool> translation_2 = std::nullopt;
};

// The web server and Audience Mode of the show: the web backend serves the browser projection page and the
// audience phones. Its address settings and the Audience Mode switches belong to the project; the access token of a
// LAN server never leaves the backend except inside the links below. The show controller implements it; the
// console's web commands and the companion's "run" depend on this header, and never on the backend itself.
class WebAudience {
public:
    virtual ~WebAudience() = default;

    // Stores the address (host trimmed, empty → "127.0.0.1"; port 0 or absent → 8080, else within 1-65535; public
    // address trimmed); "Change web server settings", refused by Live Lock. A running server keeps its address
    // until start_web_backend().
    virtual void set_web_server_settings(std::string_view host = "127.0.0.1", std::optional<int> port = 8080,
        bool lan = false, std::string_view public_base_url = {})
        = 0;
    // {"host", "port", "lan", "public_base_url"}.
    virtual nlohmann::ordered_json get_web_server_settings() const = 0;
    // "Start web backend": stores the changed address, makes (or reuses) the web backend for it with the Audience
    // Mode switches, starts it selected or beside the window, and sends it the current slide. Returns whether the
    // web backend is ready; false when refused or when the address cannot be bound (web_server_error() tells why).
    virtual bool start_web_backend(
        const WebServerChange& change = {}, WebBackendPlacement placement = WebBackendPlacement::selected)
        = 0;
    // "Start Audience Mode web server": switches Audience Mode on, then starts the web backend beside the window.
    virtual bool start_audience_web_server() = 0;
    // Stops the web server when one is registered; not gated (closing the console or the companion's run).
    virtual void stop_web_server() = 0;
    // The web backend's last error; empty without one.
    virtual std::string web_server_error() const = 0;
    // "Change Audience Mode settings": stores the given switches and hands them to the registered web backend.
    virtual void set_audience_mode_settings(const AudienceModeChange& change) = 0;
    // {"enabled", "channels"}; channels is get_audience_channels().
    virtual nlohmann::ordered_json get_audience_mode_settings() const = 0;
    // {"original", "translation_1", "translation_2"} to booleans.
    virtual nlohmann::ordered_json get_audience_channels() const = 0;
    // {"enabled", "running", "ready", "clients", "url", "warning", "languages"} from the web backend's status
    // (a stopped one when none is registered); languages fall back to the show's own list.
    virtual nlohmann::ordered_json get_audience_status() const = 0;
    // The phones connected now, as the server counts them (cheap enough for every console tick); 0 without one.
    virtual long long audience_client_count() const = 0;
    // The web backend's audience links and URLs, and its projection page; an empty map or text without one.
    virtual nlohmann::ordered_json get_web_audience_links(UrlScope scope = UrlScope::external) const = 0;
    virtual std::string get_web_audience_url(
        std::string_view channel = {}, UrlScope scope = UrlScope::external) const = 0;
    virtual std::string web_projection_url(UrlScope scope) const = 0;
    // Writes the QR code of the channel's public audience URL as a PNG file and returns its path. Throws
    // ProjectError when no web backend gives a URL, QrCodeError when the URL is too long for a symbol.
    virtual std::filesystem::path write_web_audience_qr(
        const std::filesystem::path& path, std::string_view channel = {})
        = 0;
};

} // namespace vormelle
