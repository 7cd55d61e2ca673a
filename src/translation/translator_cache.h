#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vormelle {

// The key of a cached machine translation: SHA-1 of source code, NUL, target code, NUL and source text, as 40
// lower-case hexadecimal digits.
std::string translation_cache_key(
    std::string_view source_language, std::string_view target_language, std::string_view text);

// Holder of the machine-translation cache that travels inside project files. Entries are maps with "text", "src",
// "dst", "provider" and "ts" (seconds since the epoch). The program adds no entries of its own: the cache only
// gathers what opened projects carry, and every save writes it back. Safe to use from any thread.
class Translator {
public:
    explicit Translator(std::string provider = "google");
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    const std::string& provider() const { return m_provider; }

    // Adds every entry of `other` (a map of key to entry), replacing entries with the same key. Anything that is not
    // a map changes nothing. Taken by value, so a cache built for the call moves in rather than being copied again.
    void merge_cache(nlohmann::json other);
    // The same for a cache as a project file holds it, each entry converted once on its way in.
    void merge_cache(const nlohmann::ordered_json& other);
    // A copy of the whole cache, as a project stores it under "translation_cache".
    nlohmann::json cache() const;
    std::size_t cache_size() const;

private:
    std::string m_provider;
    mutable std::mutex m_mutex;
    // Held apart so this header needs only the JSON library's declarations; never null.
    std::unique_ptr<nlohmann::json> m_cache;
};

// The process's translator: its cache accumulates over every project opened in the process.
Translator& translator();

} // namespace vormelle
