/*
 * Tests the translation cache: the key derived from both language codes and the text, and how
 * Translator merges JSON objects of cache entries into its cache. Each merged top-level key adds
 * an entry, and an existing key's entry is replaced whole. Input that is not a non-empty object is
 * ignored. The same cache results whether the input keeps its file order or not. The tests also
 * check that the translator() accessor hands out one shared instance.
 */
#include "translation/translator_cache.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vormelle {
namespace {

    TEST(TranslationCacheKey, IsTheSha1OfCodesAndTextSeparatedByNul)
    {
        // sha1("fr\0en\0Bonjour"), computed independently with `printf 'fr\0en\0Bonjour' | sha1sum`.
        EXPECT_EQ(translation_cache_key("fr", "en", "Bonjour"), "de498f6e8d3227a404ce65dda16288915a2db961");
        // The key is 40 characters even for empty codes and text. The separator keeps shifted
        // letters ("fr","en" against "fre","n") from giving the same key.
        EXPECT_EQ(translation_cache_key("", "", "").size(), 40U);
        EXPECT_NE(translation_cache_key("fr", "en", "a"), translation_cache_key("fre", "n", "a"));
    }

    // A new Translator's provider is "google". Re-merging k1 replaces its text but adds no entry.
    // Null, an empty object and an array change nothing.
    TEST(Translator, MergeCacheAddsAndReplacesEntries)
    {
        Translator translator;
        EXPECT_EQ(translator.provider(), "google");
        translator.merge_cache(nlohmann::json::parse(R"({"k1": {"text": "Hello", "src": "fr", "dst": "en",
            "provider": "google", "ts": 1.5}, "k2": {"text": "Hi"}})"));
        EXPECT_EQ(translator.cache_size(), 2U);
        translator.merge_cache(nlohmann::json::parse(R"({"k1": {"text": "Good day"}})"));
        EXPECT_EQ(translator.cache_size(), 2U);
        EXPECT_EQ(translator.cache()["k1"]["text"], "Good day");
        translator.merge_cache(nlohmann::json());
        translator.merge_cache(nlohmann::json::object());
        translator.merge_cache(nlohmann::json::array({ 1, 2 }));
        EXPECT_EQ(translator.cache_size(), 2U);
    }

    // A cache as a project file holds it (in the file's order) merges as the same cache would in any order.
    TEST(Translator, MergeCacheOfAProjectFileGivesTheSameEntries)
    {
        const char* merged[] = { R"({"k2": {"text": "Hi"}, "k1": {"text": "Hello", "src": "fr", "ts": 1.5}})",
            R"({"k1": {"text": "Good day"}, "k3": {"text": "Bye", "ts": 1700000000}})", "[1, 2]", "null" };
        Translator from_any;
        Translator from_file;
        for (const char* text : merged) {
            from_any.merge_cache(nlohmann::json::parse(text));
            from_file.merge_cache(nlohmann::ordered_json::parse(text));
        }
        EXPECT_EQ(from_file.cache_size(), 3U);
        EXPECT_EQ(from_file.cache(), from_any.cache());
        // k1's later entry replaces the earlier one whole, so its src and ts are gone, not merged
        // field by field.
        EXPECT_EQ(from_file.cache()["k1"], nlohmann::json::parse(R"({"text": "Good day"})"));
    }

    TEST(Translator, ProcessInstanceIsShared) { EXPECT_EQ(&translator(), &translator()); }

} // namespace
} // namespace vormelle
