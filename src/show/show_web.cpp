// The controller's side of the web server and Audience Mode: the address and audience settings it keeps for the
// project, and the web backend it makes, starts and asks for links.
#include "show/show_controller.h"

#include "core/project/project_error.h"
#include "core/qr/qr_code.h"
#include "core/text/text.h"
#include "output/web_backend.h"

namespace vormelle {

namespace {

    // Used when the host is blank after trimming, or when no port or port 0 is given.
    constexpr const char* kDefaultHost = "127.0.0.1";
    constexpr int kDefaultPort = 8080;

} // namespace

void ShowController::set_web_server_settings(
    std::string_view host, std::optional<int> port, bool lan, std::string_view public_base_url)
{
    if (!require("Change web server settings", LiveAction::output_settings))
        return;
    std::string trimmed_host = text::trim(host);
    if (trimmed_host.empty())
        trimmed_host = kDefaultHost;
    const int chosen_port = !port || *port == 0 ? kDefaultPort : *port;
    update_settings(
        [&](ShowSettings& s) {
            s.web_projection_host = trimmed_host;
            s.web_projection_port = chosen_port; // clamped to 1-65535 with every other setting
            s.web_projection_lan = lan;
            s.web_projection_public_base_url = text::trim(public_base_url);
        },
        SettingsChange::project);
}

nlohmann::ordered_json ShowController::get_web_server_settings() const
{
    return {
        { "host", m_settings.web_projection_host },
        { "port", m_settings.web_projection_port },
        { "lan", m_settings.web_projection_lan },
        { "public_base_url", m_settings.web_projection_public_base_url },
    };
}

// Merges the optional fields of `change` over the stored values through set_web_server_settings,
// so the same defaults apply. It then builds the backend's address from the stored, normalised
// settings. The return value is the backend's ready flag, which is false after a bind failure.
bool ShowController::start_web_backend(const WebServerChange& change, WebBackendPlacement placement)
{
    if (!require("Start web backend", LiveAction::output_settings))
        return false;
    set_web_server_settings(change.host.value_or(m_settings.web_projection_host),
        change.port.value_or(m_settings.web_projection_port), change.lan.value_or(m_settings.web_projection_lan),
        change.public_base_url.value_or(m_settings.web_projection_public_base_url));

    // Read back after the update, so a requested port of 0 reaches the backend as 8080 and a blank
    // host as 127.0.0.1.
    WebBackendSettings address;
    address.host = m_settings.web_projection_host;
    address.port = m_settings.web_projection_port;
    address.lan = m_settings.web_projection_lan;
    address.public_base_url = m_settings.web_projection_public_base_url;
    address.audience_enabled = m_settings.audience_mode_enabled;
    address.audience_channels = get_audience_channels();
    // ensure_web_backend is handed the full address, including the audience switch and channels.
    const std::shared_ptr<WebProjectionBackend> web = m_live.manager().ensure_web_backend(address);

    // A bind failure is kept in the manager's and the backend's status; the console shows it from there.
    if (placement == WebBackendPlacement::selected) {
        // The selected placement makes web the manager's chosen backend and starts the manager.
        // The other placement starts only the web backend beside whatever is already running.
        m_live.manager().select_backend("web");
        m_live.manager().start();
    } else {
        m_live.manager().start_backend("web");
    }
    // Re-sending gives the newly started backend the current slide at once.
    safe_send_current();
    bump_state();
    return web->get_status().ready;
}

bool ShowController::start_audience_web_server()
{
    if (!require("Start Audience Mode web server", LiveAction::output_settings))
        return false;
    // Audience mode is switched on first, so the address built in start_web_backend carries
    // audience_enabled = true. The empty change keeps the stored host, port, LAN flag and base
    // URL.
    if (!m_settings.audience_mode_enabled)
        update_settings([](ShowSettings& s) { s.audience_mode_enabled = true; }, SettingsChange::project);
    return start_web_backend({}, WebBackendPlacement::beside_window);
}

void ShowController::set_audience_mode_settings(const AudienceModeChange& change)
{
    if (!require("Change Audience Mode settings", LiveAction::output_settings))
        return;
    update_settings(
        [&](ShowSettings& s) {
            // Each empty optional keeps the current value, so a change naming only `enabled`
            // leaves every channel as it was.
            s.audience_mode_enabled = change.enabled.value_or(s.audience_mode_enabled);
            s.audience_channel_original = change.original.value_or(s.audience_channel_original);
            s.audience_channel_translation_1 = change.translation_1.value_or(s.audience_channel_translation_1);
            s.audience_channel_translation_2 = change.translation_2.value_or(s.audience_channel_translation_2);
        },
        SettingsChange::project);
    // A running backend gets the new switch and channels directly. When no web backend exists,
    // only the settings change.
    if (const auto web = m_live.manager().web_backend())
        web->set_audience_settings(m_settings.audience_mode_enabled, get_audience_channels());
    // The packet carries the audience languages, so phones see the new choice with the next event.
    safe_send_current();
}

nlohmann::ordered_json ShowController::get_audience_channels() const
{
    return {
        { "original", m_settings.audience_channel_original },
        { "translation_1", m_settings.audience_channel_translation_1 },
        { "translation_2", m_settings.audience_channel_translation_2 },
    };
}

nlohmann::ordered_json ShowController::get_audience_mode_settings() const
{
    return { { "enabled", m_settings.audience_mode_enabled }, { "channels", get_audience_channels() } };
}

nlohmann::ordered_json ShowController::get_audience_status() const
{
    const auto web = m_live.manager().web_backend();
    // With no web backend, a default-constructed status stands in, and every detail falls back to
    // its default.
    const OutputBackendStatus status = web ? web->get_status() : OutputBackendStatus {};
    const nlohmann::ordered_json& details = status.details;
    const auto detail = [&](const char* key, nlohmann::ordered_json fallback) {
        const auto found = details.find(key);
        // A key that is missing or null yields the fallback, never a JSON null.
        return found == details.end() || found->is_null() ? fallback : *found;
    };
    nlohmann::ordered_json languages = detail("audience_languages", nlohmann::ordered_json::array());
    // Anything other than a non-empty array, including an empty list from the backend, is replaced
    // by get_audience_available_languages().
    if (!languages.is_array() || languages.empty())
        languages = get_audience_available_languages();
    return {
        { "enabled", m_settings.audience_mode_enabled },
        { "running", status.running },
        { "ready", status.ready },
        { "clients", detail("audience_clients", 0) },
        { "url", detail("audience_url", "") },
        { "warning", detail("local_network_warning", "") },
        { "languages", std::move(languages) },
    };
}

nlohmann::ordered_json ShowController::get_web_audience_links(UrlScope scope) const
{
    const auto web = m_live.manager().web_backend();
    // An object with no entries when no web backend exists; the same no-backend fallback (empty
    // string, 0, or nothing done) applies to the calls below.
    return web ? web->audience_links(scope) : nlohmann::ordered_json::object();
}

std::string ShowController::get_web_audience_url(std::string_view channel, UrlScope scope) const
{
    const auto web = m_live.manager().web_backend();
    return web ? web->audience_url(channel, scope) : std::string();
}

void ShowController::stop_web_server()
{
    if (const auto web = m_live.manager().web_backend())
        web->stop();
}

std::string ShowController::web_server_error() const
{
    const auto web = m_live.manager().web_backend();
    return web ? web->get_status().last_error : std::string();
}

long long ShowController::audience_client_count() const
{
    // Asked at every tick: the server's own count, not the whole audience status (which lists the languages).
    const auto web = m_live.manager().web_backend();
    return web ? web->audience_client_count() : 0;
}

std::string ShowController::web_projection_url(UrlScope scope) const
{
    const auto web = m_live.manager().web_backend();
    return web ? web->projection_url(scope) : std::string();
}

std::filesystem::path ShowController::write_web_audience_qr(const std::filesystem::path& path, std::string_view channel)
{
    // Uses the external scope, so the code carries the address meant for the audience's devices.
    const std::string url = get_web_audience_url(channel, UrlScope::external);
    // An empty URL comes back when no web backend exists, and also when the backend returns one.
    // Either way a ProjectError is thrown before any file is written.
    if (url.empty())
        throw ProjectError("Start the web projection server before creating a QR code.");
    return write_qr_png(url, path);
}

} // namespace vormelle
