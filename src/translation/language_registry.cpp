/*
 * Loads the languages each translation provider supports from a JSON data file whose "providers"
 * object maps a provider name to an entry with a "languages" array of code and name objects, plus
 * source, last_refresh and last_error text. load_language_registry takes the requested provider's
 * entry, then the default provider's, and finally the built-in list, recording where the languages
 * came from and any error. A LanguageRegistry then orders, names and looks up codes. The free
 * functions at the end read the file again on every call; nothing is cached.
 */
#include "translation/language_registry.h"

#include "core/app/data_files.h"
#include "core/text/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vormelle {

namespace {

    using LanguageList = std::vector<std::pair<std::string, std::string>>;

    // The data file, parsed, or the reason it cannot be used.
    struct DataFile {
        // Starts as an empty object so a failed read still leaves a usable, empty providers value;
        // an empty error means the file was read and had the expected shape.
        nlohmann::json providers = nlohmann::json::object();
        std::string error;
    };

    DataFile read_data_file(const std::filesystem::path& file)
    {
        DataFile result;
        std::ifstream input(file, std::ios::binary);
        if (!input) {
            result.error = "Cannot read " + file.string() + ": " + std::strerror(errno);
            return result;
        }
        std::ostringstream content;
        content << input.rdbuf();
        // Parsing with exceptions off yields a discarded value for bad JSON instead of throwing.
        const nlohmann::json document = nlohmann::json::parse(content.str(), nullptr, false);
        if (document.is_discarded()) {
            result.error = "Invalid JSON in " + file.string();
            return result;
        }
        if (!document.is_object() || !document.contains("providers") || !document["providers"].is_object()) {
            result.error = "Unexpected shape of " + file.string() + ": no \"providers\" object";
            return result;
        }
        result.providers = document["providers"];
        return result;
    }

    // A string as it is, null as empty, anything else as its JSON text, e.g. the number 3 becomes
    // "3".
    std::string as_text(const nlohmann::json& value)
    {
        if (value.is_string())
            return value.get<std::string>();
        if (value.is_null())
            return {};
        return value.dump();
    }

    // Empty for a non-object or a missing key, so callers only test for empty.
    std::string string_field(const nlohmann::json& object, const char* key)
    {
        if (!object.is_object())
            return {};
        const auto found = object.find(key);
        return found == object.end() ? std::string() : as_text(*found);
    }

    LanguageList languages_of(const nlohmann::json& provider)
    {
        LanguageList languages;
        if (!provider.is_object() || !provider.contains("languages") || !provider["languages"].is_array())
            return languages;
        for (const auto& entry : provider["languages"]) {
            const std::string code = string_field(entry, "code");
            const std::string name = string_field(entry, "name");
            // An entry lacking a code or a name, or with either empty, is skipped.
            if (code.empty() || name.empty())
                continue;
            // A repeated code keeps its first position and takes the later name, e.g. fr "French"
            // then fr "Francais" gives one fr entry named "Francais".
            const auto existing = std::find_if(
                languages.begin(), languages.end(), [&code](const auto& language) { return language.first == code; });
            if (existing != languages.end())
                existing->second = name;
            else
                languages.emplace_back(code, name);
        }
        return languages;
    }

    // null, {}, [] and "" count as absent; any other value, even a number, counts as an entry,
    // though languages_of then finds no languages in it.
    bool is_non_empty_entry(const nlohmann::json& providers, std::string_view name)
    {
        const auto found = providers.find(std::string(name));
        return found != providers.end() && !found->is_null() && !(found->is_object() && found->empty())
            && !(found->is_array() && found->empty()) && !(found->is_string() && found->get<std::string>().empty());
    }

    // Used with the file's reason when it cannot be used, and with no error when no configured
    // entry yields languages.
    LanguageRegistry builtin_registry(std::string_view provider, std::string error)
    {
        return LanguageRegistry { std::string(provider), "built-in fallback", builtin_languages(), "",
            std::move(error) };
    }

} // namespace

// The frequent codes come first, in their fixed order and only if present, then all others sorted
// by code; e.g. languages ja, fr, ar, en give fr, en, ar, ja.
std::vector<std::string> LanguageRegistry::codes() const
{
    std::vector<std::string> result;
    for (const std::string& code : frequent_language_codes()) {
        if (contains(code))
            result.push_back(code);
    }
    std::vector<std::string> others;
    for (const auto& [code, name] : languages) {
        if (std::find(result.begin(), result.end(), code) == result.end())
            others.push_back(code);
    }
    std::sort(others.begin(), others.end());
    result.insert(result.end(), others.begin(), others.end());
    return result;
}

// An unknown code is its own display name.
std::string LanguageRegistry::display_name(std::string_view code) const
{
    for (const auto& [known, name] : languages) {
        if (known == code)
            return name;
    }
    return std::string(code);
}

// Each choice reads "Name - code", the form language_code_from_choice takes back apart.
std::vector<std::string> LanguageRegistry::choices() const
{
    std::vector<std::string> result;
    for (const std::string& code : codes())
        result.push_back(display_name(code) + " - " + code);
    return result;
}

bool LanguageRegistry::contains(std::string_view code) const
{
    return std::any_of(
        languages.begin(), languages.end(), [code](const auto& language) { return language.first == code; });
}

const std::vector<std::pair<std::string, std::string>>& builtin_languages()
{
    static const LanguageList languages { { "en", "English" }, { "fr", "French" }, { "sq", "Albanian" },
        { "de", "German" }, { "it", "Italian" }, { "es", "Spanish" }, { "sr", "Serbian" }, { "hr", "Croatian" },
        { "bs", "Bosnian" }, { "pt", "Portuguese" }, { "nl", "Dutch" }, { "pl", "Polish" }, { "ro", "Romanian" },
        { "ru", "Russian" }, { "uk", "Ukrainian" }, { "tr", "Turkish" }, { "el", "Greek" }, { "ar", "Arabic" },
        { "zh", "Chinese" }, { "ja", "Japanese" }, { "ko", "Korean" } };
    return languages;
}

const std::vector<std::string>& frequent_language_codes()
{
    // The codes codes() puts first, in this order.
    static const std::vector<std::string> codes { "fr", "en", "sq", "de", "it", "es", "sr", "hr", "bs" };
    return codes;
}

std::filesystem::path supported_languages_file() { return data_file("data/supported_languages.json"); }

LanguageRegistry load_language_registry(std::string_view provider)
{
    return load_language_registry(supported_languages_file(), provider);
}

LanguageRegistry load_language_registry(const std::filesystem::path& file, std::string_view provider)
{
    const DataFile data = read_data_file(file);
    // An unreadable or malformed file goes straight to the built-in list, keeping the reason as
    // last_error.
    if (!data.error.empty())
        return builtin_registry(provider, data.error);

    const nlohmann::json& providers = data.providers;
    const std::string fallback_name(default_translation_provider);
    nlohmann::json chosen = nlohmann::json::object();
    // The requested provider's entry when non-empty, otherwise the default provider's; with
    // neither, chosen stays an empty object and yields no languages.
    if (is_non_empty_entry(providers, provider))
        chosen = providers[std::string(provider)];
    else if (is_non_empty_entry(providers, fallback_name))
        chosen = providers[fallback_name];

    LanguageList languages = languages_of(chosen);
    // When the default provider's entry stood in for an absent requested one, its source, refresh
    // time and error are returned under the requested provider's name.
    if (!languages.empty()) {
        std::string source = string_field(chosen, "source");
        if (source.empty())
            source = "local fallback";
        return LanguageRegistry { std::string(provider), std::move(source), std::move(languages),
            string_field(chosen, "last_refresh"), string_field(chosen, "last_error") };
    }

    // Reached when the chosen entry gave no usable languages, e.g. a requested entry whose array
    // is empty; the default provider's list is tried, with the requested entry's own last_error or
    // a fixed message as the error.
    if (provider != default_translation_provider && is_non_empty_entry(providers, fallback_name)) {
        const nlohmann::json& fallback = providers[fallback_name];
        LanguageList fallback_languages = languages_of(fallback);
        if (!fallback_languages.empty()) {
            const auto requested = providers.find(std::string(provider));
            std::string error = requested == providers.end() ? std::string() : string_field(*requested, "last_error");
            if (error.empty())
                error = "Provider languages not configured.";
            return LanguageRegistry { std::string(provider), "local fallback for unconfigured provider",
                std::move(fallback_languages), string_field(fallback, "last_refresh"), std::move(error) };
        }
    }
    // No error is recorded here, unlike the unreadable-file case.
    return builtin_registry(provider, "");
}

// rfind takes the last " - ", so a name that itself holds the separator still yields the code,
// e.g. " Serbo - Croatian - hr " gives "hr"; text without the separator comes back trimmed, e.g. "
// fr " gives "fr".
std::string language_code_from_choice(std::string_view choice)
{
    const std::string trimmed = text::trim(choice);
    const std::size_t separator = trimmed.rfind(" - ");
    if (separator == std::string::npos)
        return trimmed;
    return text::trim(std::string_view(trimmed).substr(separator + 3));
}

std::vector<std::string> get_available_translation_providers()
{
    return get_available_translation_providers(supported_languages_file());
}

// Every key of the providers object counts, whatever its value.
std::vector<std::string> get_available_translation_providers(const std::filesystem::path& file)
{
    const DataFile data = read_data_file(file);
    std::vector<std::string> names;
    if (data.error.empty()) {
        for (const auto& [name, entry] : data.providers.items())
            names.push_back(name);
    }
    // An unreadable file or an empty providers object still offers the default provider.
    if (names.empty())
        return { std::string(default_translation_provider) };
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> get_supported_languages(std::string_view provider)
{
    return load_language_registry(provider).codes();
}

// Nothing is fetched: the registry is reloaded from the file, and for any provider but the default
// the result carries a note that refresh is not configured.
LanguageRegistry refresh_supported_languages(std::string_view provider)
{
    LanguageRegistry registry = load_language_registry(provider);
    if (provider != default_translation_provider)
        registry.last_error = "Provider refresh not configured; using local fallback.";
    return registry;
}

// The middle argument is ignored; the name comes from the provider's registry, or is the code
// itself when unknown.
std::string get_language_display_name(std::string_view code, std::string_view, std::string_view provider)
{
    return load_language_registry(provider).display_name(code);
}

bool is_language_supported(std::string_view code, std::string_view provider)
{
    return load_language_registry(provider).contains(code);
}

// "auto" passes as the source but never as the target; e.g. auto to fr holds when fr is listed for
// the provider.
bool validate_language_pair(std::string_view source, std::string_view target, std::string_view provider)
{
    const LanguageRegistry registry = load_language_registry(provider);
    const bool source_ok = source == "auto" || registry.contains(source);
    return source_ok && target != "auto" && registry.contains(target);
}

} // namespace vormelle
