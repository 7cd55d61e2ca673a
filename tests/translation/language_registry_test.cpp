/*
 * Tests how the language registry loads from a JSON file of providers and what it falls back to. A
 * missing or malformed file gives the built-in list and keeps the error. A valid file serves the
 * requested provider's list, or else the local_fallback entry, and the source string names the
 * path taken. Other cases cover reading a code out of a choice label and the shipped data file
 * found through VORMELLE_DATA_DIR.
 */
#include "translation/language_registry.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    using testing::ScratchDir;

    TEST(LanguageRegistry, WithoutAFileUsesTheBuiltInList)
    {
        const ScratchDir scratch;
        // The requested provider name is kept even when the file is missing, and the error has to
        // name the file.
        const LanguageRegistry registry = load_language_registry(scratch / "missing.json", "local_fallback");
        EXPECT_EQ(registry.codes(),
            (std::vector<std::string> { "fr", "en", "sq", "de", "it", "es", "sr", "hr", "bs", "ar", "el", "ja", "ko",
                "nl", "pl", "pt", "ro", "ru", "tr", "uk", "zh" }));
        EXPECT_EQ(registry.source, "built-in fallback");
        EXPECT_NE(registry.last_error.find("missing.json"), std::string::npos) << registry.last_error;
        EXPECT_EQ(registry.provider, "local_fallback");
        EXPECT_EQ(registry.display_name("fr"), "French");
        EXPECT_EQ(registry.display_name("xx"), "xx");
        // Choices are labelled "name - code" in the registry's order, so French comes first.
        EXPECT_EQ(registry.choices().front(), "French - fr");
    }

    TEST(LanguageRegistry, BrokenFilesFallBackWithTheError)
    {
        const ScratchDir scratch;
        // Three different failures: text that is not JSON, JSON that is not an object, and a
        // providers value that is not an object. Each must give the 21 built-in languages and
        // leave local_fallback as the only provider listed.
        for (const std::string content : { "{not json", "[1, 2]", R"({"providers": []})" }) {
            const auto file = scratch.write("languages.json", content);
            const LanguageRegistry registry = load_language_registry(file, "google");
            EXPECT_EQ(registry.source, "built-in fallback") << content;
            EXPECT_FALSE(registry.last_error.empty()) << content;
            EXPECT_EQ(registry.languages.size(), 21U);
            EXPECT_EQ(get_available_translation_providers(file), std::vector<std::string> { "local_fallback" });
        }
    }

    TEST(LanguageRegistry, ReadsTheProviderAndOrdersFrequentCodesFirst)
    {
        const ScratchDir scratch;
        // Entries with an empty or missing code are dropped. The file lists de, ja, fr, but the
        // expected order starts with fr, so frequent codes are moved ahead of the rest.
        const auto file = scratch.write("languages.json", R"({"providers": {
            "local_fallback": {"languages": [{"code": "de", "name": "Deutsch"}, {"code": "ja", "name": "Japanese"},
                                             {"code": "fr", "name": "Français"}, {"code": "", "name": "Nothing"},
                                             {"name": "No code"}], "last_refresh": "2026-01-01"},
            "google": {"source": "web list", "languages": [{"code": "it", "name": "Italian"}]},
            "deepl": {"languages": [], "last_error": "quota"},
            "empty": {}
        }})");
        const LanguageRegistry fallback = load_language_registry(file, "local_fallback");
        EXPECT_EQ(fallback.codes(), (std::vector<std::string> { "fr", "de", "ja" }));
        EXPECT_EQ(fallback.source, "local fallback");
        EXPECT_EQ(fallback.last_refresh, "2026-01-01");
        EXPECT_EQ(fallback.display_name("fr"), "Français");

        const LanguageRegistry google = load_language_registry(file, "google");
        EXPECT_EQ(google.codes(), std::vector<std::string> { "it" });
        EXPECT_EQ(google.source, "web list");

        // A provider absent from the file uses local_fallback's list but still reports the
        // requested name.
        const LanguageRegistry unknown = load_language_registry(file, "yandex");
        EXPECT_EQ(unknown.codes(), (std::vector<std::string> { "fr", "de", "ja" }));
        EXPECT_EQ(unknown.source, "local fallback");
        EXPECT_EQ(unknown.provider, "yandex");

        // deepl has an explicit empty list, so it borrows local_fallback's languages and refresh
        // date while keeping its own last_error.
        const LanguageRegistry unconfigured = load_language_registry(file, "deepl");
        EXPECT_EQ(unconfigured.source, "local fallback for unconfigured provider");
        EXPECT_EQ(unconfigured.last_error, "quota");
        EXPECT_EQ(unconfigured.last_refresh, "2026-01-01");

        // An entry with no fields at all is treated as a missing provider, unlike deepl's explicit
        // empty list.
        const LanguageRegistry empty_entry = load_language_registry(file, "empty");
        EXPECT_EQ(empty_entry.source, "local fallback") << "an empty entry counts as absent";

        // Provider names come back sorted, and every key is listed, including those with no
        // languages.
        EXPECT_EQ(get_available_translation_providers(file),
            (std::vector<std::string> { "deepl", "empty", "google", "local_fallback" }));
    }

    TEST(LanguageRegistry, UnconfiguredProviderWithoutItsOwnError)
    {
        const ScratchDir scratch;
        const auto file = scratch.write("languages.json", R"({"providers": {
            "local_fallback": {"languages": [{"code": "en", "name": "English"}]},
            "deepl": {"languages": []}}})");
        const LanguageRegistry registry = load_language_registry(file, "deepl");
        EXPECT_EQ(registry.source, "local fallback for unconfigured provider");
        // A provider without an error of its own gets this default message.
        EXPECT_EQ(registry.last_error, "Provider languages not configured.");

        const auto no_fallback = scratch.write("other.json", R"({"providers": {"deepl": {"languages": []}}})");
        // When local_fallback is missing as well, the built-in list is used and last_error stays
        // empty.
        const LanguageRegistry builtin = load_language_registry(no_fallback, "deepl");
        EXPECT_EQ(builtin.source, "built-in fallback");
        EXPECT_EQ(builtin.last_error, "");
    }

    TEST(LanguageRegistry, CodeFromChoice)
    {
        EXPECT_EQ(language_code_from_choice("French - fr"), "fr");
        // The code is the text after the last " - ", so names that contain the separator still
        // work; without any separator, the trimmed text is the code.
        EXPECT_EQ(language_code_from_choice("Serbo - Croatian - sh"), "sh");
        EXPECT_EQ(language_code_from_choice("  de  "), "de");
        EXPECT_EQ(language_code_from_choice(""), "");
    }

    TEST(LanguageRegistry, ShippedFileServesBothProviders)
    {
        // Points the data lookup at the build's bin folder, where the shipped languages file is
        // expected; the variable is restored when the test ends.
        const testing::ScopedEnvironment data_dir("VORMELLE_DATA_DIR", std::string(VORMELLE_BIN_DIR));
        EXPECT_EQ(get_available_translation_providers(), (std::vector<std::string> { "google", "local_fallback" }));
        const LanguageRegistry google = load_language_registry("google");
        EXPECT_EQ(google.last_error, "");
        // More than 100 languages shows that the google list really comes from the file and not
        // from the 21-entry built-in list.
        EXPECT_GT(google.languages.size(), 100U);
        EXPECT_EQ(load_language_registry().codes().front(), "fr");
        EXPECT_TRUE(is_language_supported("de"));
        EXPECT_FALSE(is_language_supported("xx"));
        EXPECT_EQ(get_language_display_name("de", "fr"), "German");
        // "auto" is accepted only as a source; as a target, or paired with an unknown code, the
        // pair is rejected.
        EXPECT_TRUE(validate_language_pair("auto", "fr"));
        EXPECT_TRUE(validate_language_pair("de", "fr"));
        EXPECT_FALSE(validate_language_pair("fr", "auto"));
        EXPECT_FALSE(validate_language_pair("auto", "xx"));
        EXPECT_FALSE(validate_language_pair("xx", "fr"));
        // Refreshing google is not configured and reports that it keeps the local list, while
        // refreshing local_fallback gives no error.
        EXPECT_EQ(
            refresh_supported_languages("google").last_error, "Provider refresh not configured; using local fallback.");
        EXPECT_EQ(refresh_supported_languages("local_fallback").last_error, "");
        EXPECT_EQ(get_supported_languages("local_fallback").front(), "fr");
    }

} // namespace
} // namespace vormelle
