/*
 * Builds cache keys by hashing a language pair and a text with OpenSSL's SHA-1, then hex-encoding
 * the digest. A Translator owns a JSON object cache guarded by a mutex; entries can be merged in
 * from either JSON flavour, and a full copy can be taken out. translator() returns one lazily
 * built process-wide instance.
 */
#include "translation/translator_cache.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace vormelle {

std::string translation_cache_key(
    std::string_view source_language, std::string_view target_language, std::string_view text)
{
    // NUL separators keep ("ab","c") and ("a","bc") from hashing the same; the extra 2 bytes in
    // the reserve are for them.
    std::string material;
    material.reserve(source_language.size() + target_language.size() + text.size() + 2);
    material.append(source_language).push_back('\0');
    material.append(target_language).push_back('\0');
    material.append(text);

    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int digest_size = 0;
    // The unique_ptr frees the context on every path, including the throw below.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // If context creation or any digest step fails, the function throws, so a partial key is never
    // returned.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1
        || EVP_DigestUpdate(context.get(), material.data(), material.size()) != 1
        || EVP_DigestFinal_ex(context.get(), digest.data(), &digest_size) != 1)
        throw std::runtime_error("SHA-1 digest failed");

    static constexpr char digits[] = "0123456789abcdef";
    std::string key;
    key.reserve(2 * digest_size);
    // Each digest byte becomes two digits, high nibble first: byte 0xA3 gives "a3". A 20-byte
    // SHA-1 digest makes a 40-character key.
    for (unsigned int i = 0; i < digest_size; ++i) {
        key.push_back(digits[digest[i] >> 4]);
        key.push_back(digits[digest[i] & 0x0F]);
    }
    return key;
}

Translator::Translator(std::string provider)
    : m_provider(std::move(provider))
    , m_cache(std::make_unique<nlohmann::json>(nlohmann::json::object()))
{
}

Translator::~Translator() = default;

void Translator::merge_cache(nlohmann::json other)
{
    if (!other.is_object())
        return;
    const std::scoped_lock lock(m_mutex);
    // Entries are moved out of the by-value argument; an existing key is overwritten rather than
    // kept.
    for (auto& [key, entry] : other.get_ref<nlohmann::json::object_t&>())
        (*m_cache)[key] = std::move(entry);
}

void Translator::merge_cache(const nlohmann::ordered_json& other)
{
    if (!other.is_object())
        return;
    const std::scoped_lock lock(m_mutex);
    // Each ordered_json entry is converted to the cache's json type as it is copied.
    for (const auto& [key, entry] : other.get_ref<const nlohmann::ordered_json::object_t&>())
        (*m_cache)[key] = nlohmann::json(entry);
}

nlohmann::json Translator::cache() const
{
    const std::scoped_lock lock(m_mutex);
    // Returns a copy made under the lock, so the caller may use it while other threads merge.
    return *m_cache;
}

std::size_t Translator::cache_size() const
{
    const std::scoped_lock lock(m_mutex);
    return m_cache->size();
}

Translator& translator()
{
    // A function-local static is built once, on first call, even when several threads call at the
    // same time.
    static Translator instance("google");
    return instance;
}

} // namespace vormelle
