#include "translation/translator_cache.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    TEST(TranslationCacheKey, IsTheSha1OfCodesAndTextSeparatedByNul)
    {
        // sha1("fr\0en\0Bonjour"), computed independently with `printf 'fr\0en\0Bonjour' | sha1sum`.
        EXPECT_EQ(translation_cache_key("fr", "en", "Bonjour"), "de498f6e8d3227a404ce65dda16288915a2db961");
        EXPECT_EQ(translation_cache_key("", "", "").size(), 40U);
        EXPECT_NE(translation_cache_key("fr", "en", "a"), translation_cache_key("fre", "n", "a"));
    }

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

    TEST(Translator, ProcessInstanceIsShared) { EXPECT_EQ(&translator(), &translator()); }

} // namespace
} // namespace vormelle
