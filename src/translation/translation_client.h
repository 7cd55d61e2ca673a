#pragma once

#include "core/app/settings.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vormelle {

// Why a text could not be translated, or why no client could be made. The message names what went wrong and,
// for a missing configuration, what to set; it never holds the API key.
class TranslationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Translates texts from one source language ("auto" lets the service detect it) into one target language.
// translate() blocks until the service answered (bounded by the client's time-outs) and throws TranslationError
// on any failure, never returning part of an answer. One client serves one job on one thread.
class TranslationClient {
public:
    TranslationClient() = default;
    TranslationClient(const TranslationClient&) = delete;
    TranslationClient& operator=(const TranslationClient&) = delete;
    virtual ~TranslationClient() = default;

    virtual std::string translate(std::string_view text) = 0;
    // The job's cancel flag: once it is raised, a request in flight is abandoned within about a second and
    // translate() throws TranslationCancelled, so a closing console never waits for a slow service.
    void set_abort_flag(const std::atomic<bool>* flag) { m_abort = flag; }

protected:
    const std::atomic<bool>* abort_flag() const { return m_abort; }

private:
    const std::atomic<bool>* m_abort = nullptr;
};

// A request given up because its job was cancelled.
class TranslationCancelled : public TranslationError {
public:
    TranslationCancelled()
        : TranslationError("translation cancelled")
    {
    }
};

// Makes the client of a job for a source and a target code; throws TranslationError when it cannot.
using TranslationClientFactory
    = std::function<std::unique_ptr<TranslationClient>(const std::string& source, const std::string& target)>;

// The services a client can speak to: the Google Cloud Translation API (v2), or a LibreTranslate server the
// theatre runs itself, so a script need not leave the building.
enum class TranslationService { google, libretranslate };
std::string_view to_string(TranslationService service);
// "google" or "libretranslate" (case and blanks ignored); anything else is absent.
std::optional<TranslationService> translation_service_from_string(std::string_view name);

// Where and how a client reaches its service. The key is a secret: it is sent in a request header only, and
// nothing in the program writes it anywhere but the owner-only settings file it came from.
struct TranslationServiceConfig {
    TranslationService service = TranslationService::google;
    std::string base_url; // empty: the service's public address (Google), none for LibreTranslate
    std::string api_key;
    std::chrono::milliseconds connect_timeout { 10'000 };
    std::chrono::milliseconds request_timeout { 30'000 };
    // An answer larger than this is refused whole rather than read without end.
    std::size_t max_answer_bytes = 4 * 1024 * 1024;
};

// Settings file keys of the translation service; the environment variables below take precedence over them.
inline constexpr std::string_view translation_service_setting = "translation_service";
inline constexpr std::string_view translation_url_setting = "translation_service_url";
inline constexpr std::string_view translation_key_setting = "translation_api_key";
inline constexpr const char* translation_service_environment = "VORMELLE_TRANSLATE_SERVICE";
inline constexpr const char* translation_url_environment = "VORMELLE_TRANSLATE_URL";
inline constexpr const char* translation_key_environment = "VORMELLE_TRANSLATE_KEY";

// The service configuration from the application settings, each value overridden by its environment variable
// when that is set and not empty. An unknown service name is kept as Google with a log line.
TranslationServiceConfig translation_service_config(const SettingsMap& settings);

// The base address a client of `config` talks to: the configured one without trailing "/", else Google's
// public address, else "" (LibreTranslate has no public default).
std::string translation_service_base_url(const TranslationServiceConfig& config);

// A libcurl client for the configured service. Throws TranslationError saying what to configure when Google has
// no key or LibreTranslate no address.
std::unique_ptr<TranslationClient> make_translation_client(
    const TranslationServiceConfig& config, const std::string& source, const std::string& target);

// The factory every program attaches: reads the settings file and the environment each time a job starts, so a
// key set in the meantime is used without a restart.
TranslationClientFactory configured_translation_client_factory();

} // namespace vormelle
