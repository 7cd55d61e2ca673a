// The libcurl clients of the two translation services and their configuration from settings and environment.
#include "translation/translation_client.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"
#include "translation/translation_answer.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <mutex>

namespace vormelle {

namespace {

    constexpr std::string_view kGooglePublicUrl = "https://translation.googleapis.com";
    constexpr std::string_view kGooglePath = "/language/translate/v2";
    constexpr std::string_view kLibreTranslatePath = "/translate";

    // An unset variable and one holding only blanks both give "", which the callers treat as
    // absent.
    std::string environment(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? text::trim(value) : std::string();
    }

    // A value that is not a string, such as a number, counts as unset.
    std::string setting_text(const SettingsMap& settings, std::string_view key)
    {
        const auto found = settings.find(std::string(key));
        if (found == settings.end() || !found->is_string())
            return {};
        return text::trim(found->get<std::string>());
    }

    // curl_global_init is not thread-safe; the first client of the process calls it, whichever thread makes it.
    void initialise_curl_once()
    {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    struct Answer {
        // Stays 0 when no HTTP response arrived, since libcurl reports 0 as the response code
        // then.
        long status = 0;
        std::string body;
        CURLcode result = CURLE_OK;
        bool too_large = false;
    };

    struct Sink {
        Answer* answer;
        std::size_t limit;
    };

    // The libcurl write callback. With the default limit of 4,194,304 bytes, a body of 4,194,000
    // bytes followed by a 16,384-byte chunk exceeds it; 0 is returned, the transfer ends with a
    // write error, and too_large is set.
    std::size_t collect(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto* sink = static_cast<Sink*>(user);
        const std::size_t bytes = size * count;
        if (sink->answer->body.size() + bytes > sink->limit) {
            sink->answer->too_large = true;
            return 0; // libcurl ends the transfer with a write error
        }
        sink->answer->body.append(data, bytes);
        return bytes;
    }

    // A failure worth one more try: the service is busy or briefly down, or the connection broke mid-way.
    bool transient(const Answer& answer)
    {
        // At the HTTP level only 429 and 5xx count; any other 4xx is final. A time-out and the
        // write error of an oversized answer are not in the list below, so neither is retried.
        if (answer.result == CURLE_OK)
            return answer.status == 429 || (answer.status >= 500 && answer.status <= 599);
        switch (answer.result) {
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_COULDNT_CONNECT:
            return true;
        default:
            return false;
        }
    }

    // Owns one easy handle; each attempt makes its own, freed when the attempt returns.
    class CurlHandle {
    public:
        CurlHandle()
            : m_handle(curl_easy_init())
        {
            if (!m_handle)
                throw TranslationError("could not start an HTTP client");
        }
        CurlHandle(const CurlHandle&) = delete;
        CurlHandle& operator=(const CurlHandle&) = delete;
        ~CurlHandle() { curl_easy_cleanup(m_handle); }
        CURL* get() const { return m_handle; }

    private:
        CURL* m_handle;
    };

    // Owns a header list for one request. In add, m_list is replaced only when the append
    // succeeds, so the destructor still frees what was built before a failure.
    class HeaderList {
    public:
        HeaderList() = default;
        HeaderList(const HeaderList&) = delete;
        HeaderList& operator=(const HeaderList&) = delete;
        ~HeaderList() { curl_slist_free_all(m_list); }
        void add(const std::string& header)
        {
            curl_slist* grown = curl_slist_append(m_list, header.c_str());
            if (!grown)
                throw TranslationError("out of memory for a request header");
            m_list = grown;
        }
        curl_slist* get() const { return m_list; }

    private:
        curl_slist* m_list = nullptr;
    };

    // Posts JSON and reads the whole answer. The key, when there is one, travels in a header and never in the
    // address, so no error text, proxy log or server access log carries it.
    class JsonPoster {
    public:
        // curl_global_init must have run before the first curl_easy_init, so it is done here
        // before any attempt.
        JsonPoster(const TranslationServiceConfig& config, std::string url, std::string key_header)
            : m_config(config)
            , m_url(std::move(url))
            , m_key_header(std::move(key_header))
        {
            initialise_curl_once();
        }

        // Raises TranslationCancelled when `abort` was raised before or during the request.
        Answer post(const std::string& body, const std::atomic<bool>* abort)
        {
            // The flag is checked even after a successful transfer, so an answer arriving after
            // cancellation is thrown away.
            Answer answer = post_once(body, abort);
            if (answer.result == CURLE_ABORTED_BY_CALLBACK || (abort != nullptr && abort->load()))
                throw TranslationCancelled();
            // At most two attempts, the second at once with no pause; its answer is returned
            // whatever it is.
            if (transient(answer)) {
                translation_log()->info("Translation request failed ({}); trying once more", describe(answer));
                answer = post_once(body, abort);
                if (answer.result == CURLE_ABORTED_BY_CALLBACK || (abort != nullptr && abort->load()))
                    throw TranslationCancelled();
            }
            return answer;
        }

        // too_large is tested first because an oversized answer also carries libcurl's write error
        // as its result.
        static std::string describe(const Answer& answer)
        {
            if (answer.too_large)
                return "the answer is too large";
            if (answer.result != CURLE_OK)
                return curl_easy_strerror(answer.result);
            std::string text = "HTTP " + std::to_string(answer.status);
            // The service's message is added only when the body is a JSON object with "error"; an
            // HTML error page adds nothing.
            if (const std::string message = service_error_message(answer.body); !message.empty())
                text += ": " + message;
            return text;
        }

    private:
        // libcurl calls this about once a second at least, also while it waits for an answer: a non-zero result
        // ends the transfer at once.
        static int progress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
        {
            // The pointer is only registered when it is not null, but it is checked again here.
            const auto* abort = static_cast<const std::atomic<bool>*>(data);
            return abort != nullptr && abort->load() ? 1 : 0;
        }

        Answer post_once(const std::string& body, const std::atomic<bool>* abort)
        {
            // Fresh handle and headers on each attempt, so a retry starts from a new handle.
            CurlHandle curl;
            HeaderList headers;
            headers.add("Content-Type: application/json; charset=utf-8");
            headers.add("Accept: application/json");
            // No "100 Continue" round trip before a large block's body.
            headers.add("Expect:");
            // Google's key header; empty for LibreTranslate, whose key travels in the body.
            if (!m_key_header.empty())
                headers.add(m_key_header);
            Answer answer;
            Sink sink { &answer, m_config.max_answer_bytes };
            CURL* handle = curl.get();
            curl_easy_setopt(handle, CURLOPT_URL, m_url.c_str());
            curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
            // libcurl does not copy POSTFIELDS, so `body` must outlive curl_easy_perform, which it
            // does since the caller holds it across this call.
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
            curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
            // Defaults are 10 s to connect and 30 s for the whole request.
            curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_config.connect_timeout.count()));
            curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(m_config.request_timeout.count()));
            // Worker threads must not be interrupted by libcurl's alarm-based name resolution time-outs.
            curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
            // Only http and https addresses are fetched; a configured address with any other
            // scheme fails the transfer.
            curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(handle, CURLOPT_USERAGENT, "Vormelle");
            if (abort != nullptr) {
                // Progress callbacks are off by default and are needed only to poll the cancel
                // flag.
                curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
                curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
                // libcurl takes a plain void*; progress only reads through it, so the const_cast
                // is never written through.
                curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
            }
            answer.result = curl_easy_perform(handle);
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
            return answer;
        }

        // Copied, so the poster does not depend on the lifetime of the caller's config.
        const TranslationServiceConfig m_config;
        const std::string m_url;
        const std::string m_key_header;
    };

    void require_success(const Answer& answer)
    {
        // Redirects are not followed, so a 3xx answer also fails here, as does any transport error
        // or oversized answer.
        if (answer.result != CURLE_OK || answer.too_large || answer.status < 200 || answer.status > 299)
            throw TranslationError("translation request failed: " + JsonPoster::describe(answer));
    }

    class GoogleTranslateClient final : public TranslationClient {
    public:
        GoogleTranslateClient(const TranslationServiceConfig& config, std::string source, std::string target)
            : m_poster(config, translation_service_base_url(config) + std::string(kGooglePath),
                "X-Goog-Api-Key: " + config.api_key)
            , m_source(std::move(source))
            , m_target(std::move(target))
        {
        }

        std::string translate(std::string_view text) override
        {
            const Answer answer = m_poster.post(google_translate_request(text, m_source, m_target), abort_flag());
            require_success(answer);
            return read_google_translate_answer(answer.body);
        }

    private:
        JsonPoster m_poster;
        std::string m_source;
        std::string m_target;
    };

    class LibreTranslateClient final : public TranslationClient {
    public:
        LibreTranslateClient(const TranslationServiceConfig& config, std::string source, std::string target)
            : m_poster(config, translation_service_base_url(config) + std::string(kLibreTranslatePath), {})
            , m_api_key(config.api_key)
            , m_source(std::move(source))
            , m_target(std::move(target))
        {
        }

        std::string translate(std::string_view text) override
        {
            const Answer answer
                = m_poster.post(libretranslate_request(text, m_source, m_target, m_api_key), abort_flag());
            require_success(answer);
            return read_libretranslate_answer(answer.body);
        }

    private:
        JsonPoster m_poster;
        std::string m_api_key;
        std::string m_source;
        std::string m_target;
    };

} // namespace

std::string_view to_string(TranslationService service)
{
    // Any value other than libretranslate yields "google".
    return service == TranslationService::libretranslate ? "libretranslate" : "google";
}

std::optional<TranslationService> translation_service_from_string(std::string_view name)
{
    // "  Google " becomes "google" and matches.
    const std::string wanted = text::to_lower(text::trim(name));
    if (wanted == "google")
        return TranslationService::google;
    if (wanted == "libretranslate")
        return TranslationService::libretranslate;
    return std::nullopt;
}

TranslationServiceConfig translation_service_config(const SettingsMap& settings)
{
    TranslationServiceConfig config;
    // The environment comes first, then the settings file; when neither names a known service, the
    // default Google stays.
    std::string service = environment(translation_service_environment);
    if (service.empty())
        service = setting_text(settings, translation_service_setting);
    if (!service.empty()) {
        if (const auto known = translation_service_from_string(service))
            config.service = *known;
        else
            translation_log()->warn("Unknown translation service \"{}\"; using google", service);
    }
    // Each value falls back to the settings file separately, so a URL from the environment can
    // pair with a key from the file.
    config.base_url = environment(translation_url_environment);
    if (config.base_url.empty())
        config.base_url = setting_text(settings, translation_url_setting);
    config.api_key = environment(translation_key_environment);
    if (config.api_key.empty())
        config.api_key = setting_text(settings, translation_key_setting);
    return config;
}

std::string translation_service_base_url(const TranslationServiceConfig& config)
{
    std::string url = config.base_url;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    // LibreTranslate without an address stays "", which make_translation_client turns into an
    // error.
    if (url.empty() && config.service == TranslationService::google)
        url = kGooglePublicUrl;
    return url;
}

std::unique_ptr<TranslationClient> make_translation_client(
    const TranslationServiceConfig& config, const std::string& source, const std::string& target)
{
    if (config.service == TranslationService::libretranslate) {
        if (translation_service_base_url(config).empty()) {
            throw TranslationError(std::string("No LibreTranslate server configured: set \"")
                + std::string(translation_url_setting) + "\" in settings.json or " + translation_url_environment);
        }
        return std::make_unique<LibreTranslateClient>(config, source, target);
    }
    // Only Google needs a key; a LibreTranslate server may accept requests without one.
    if (config.api_key.empty()) {
        throw TranslationError(std::string("No Google Cloud Translation API key configured: set \"")
            + std::string(translation_key_setting) + "\" in settings.json or " + translation_key_environment);
    }
    return std::make_unique<GoogleTranslateClient>(config, source, target);
}

TranslationClientFactory configured_translation_client_factory()
{
    // Each call reloads the settings and rebuilds the configuration before making the client.
    return [](const std::string& source, const std::string& target) {
        return make_translation_client(translation_service_config(load_settings()), source, target);
    };
}

} // namespace vormelle
