#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Which target languages can be chosen, under which names and in which order. The lists come from the shipped
// "data/supported_languages.json", read again at every query; without a usable file a built-in list serves.
// Nothing here throws or touches the network.
namespace vormelle {

inline constexpr std::string_view default_translation_provider = "local_fallback";

struct LanguageRegistry {
    std::string provider;
    // Where the list came from: the provider's "source", "local fallback", "local fallback for unconfigured
    // provider" or "built-in fallback".
    std::string source;
    // Code and display name, in the order of the data file (or the built-in list).
    std::vector<std::pair<std::string, std::string>> languages;
    std::string last_refresh;
    std::string last_error;

    // The frequent languages this registry holds, in their fixed order, then every other code in ascending order.
    std::vector<std::string> codes() const;
    // The display name, or the code itself when unknown.
    std::string display_name(std::string_view code) const;
    // "French - fr" for each code, in the order of codes().
    std::vector<std::string> choices() const;
    bool contains(std::string_view code) const;
};

// The built-in list of 21 languages, in its fixed order.
const std::vector<std::pair<std::string, std::string>>& builtin_languages();
// "fr", "en", "sq", "de", "it", "es", "sr", "hr", "bs".
const std::vector<std::string>& frequent_language_codes();

// The shipped data file (VORMELLE_DATA_DIR, the build tree or the install prefix).
std::filesystem::path supported_languages_file();

LanguageRegistry load_language_registry(std::string_view provider = default_translation_provider);
LanguageRegistry load_language_registry(const std::filesystem::path& file, std::string_view provider);

// "French - fr" and "fr" both give "fr": the text after the last " - ", trimmed.
std::string language_code_from_choice(std::string_view choice);

// Provider names of the data file in ascending order; ["local_fallback"] when it names none or cannot be read.
std::vector<std::string> get_available_translation_providers();
std::vector<std::string> get_available_translation_providers(const std::filesystem::path& file);
std::vector<std::string> get_supported_languages(std::string_view provider = default_translation_provider);
// Reads the file again; any provider but "local_fallback" notes that refreshing is not configured.
LanguageRegistry refresh_supported_languages(std::string_view provider = default_translation_provider);
std::string get_language_display_name(std::string_view code, std::string_view ui_language = "en",
    std::string_view provider = default_translation_provider);
bool is_language_supported(std::string_view code, std::string_view provider = default_translation_provider);
// The source is "auto" or a known code; the target is a known code and not "auto".
bool validate_language_pair(
    std::string_view source, std::string_view target, std::string_view provider = default_translation_provider);

} // namespace vormelle
