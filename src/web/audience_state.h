#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vormelle::audience {

using Json = nlohmann::ordered_json;

// The three audience channels in their fixed order.
inline constexpr std::string_view CHANNEL_ORDER[] = { "original", "translation_1", "translation_2" };

// Which channels the web server may offer to phones. All on by default.
struct AudienceChannels {
    bool original = true;
    bool translation_1 = true;
    bool translation_2 = true;

    bool enabled(std::string_view channel) const;
    Json to_dict() const;
    bool operator==(const AudienceChannels&) const = default;
};

// One language a phone can choose. `id` is what URLs carry: a normalised language code ("fr", "pt-br"),
// "original", or a channel name when the code is missing or already taken.
struct AudienceLanguage {
    std::string id;
    std::string channel;
    std::string code;
    std::string label;
    bool available = true;

    Json to_dict() const;
};

Json to_json(const std::vector<AudienceLanguage>& languages);

// Line ends normalised to line feeds and surrounding white space removed.
std::string clean_text(std::string_view value);

// "secondary" → "translation_2"; "pt_BR" → "pt-br"; other values lower-cased with spaces and "_" made "-".
std::string normalize_language_id(std::string_view value);

// One of the three channel names, or empty when the value names none ("Translation 1", "tr1" → "translation_1").
std::string normalize_channel(std::string_view value);

// All three on, then each channel key present in `channels` (a map) takes that entry's truth value.
AudienceChannels normalize_enabled_channels(const Json& channels);

// The trimmed code in upper case, or `fallback` when it is empty.
std::string language_label(std::string_view code, std::string_view fallback);

// Which of a show's channels have any non-blank text.
struct ChannelsWithText {
    bool original = false;
    bool translation_1 = false;
    bool translation_2 = false;
    bool all() const { return original && translation_1 && translation_2; }
};

// The languages a whole show can offer: a channel counts when any of its texts is non-empty.
std::vector<AudienceLanguage> build_available_languages(const ChannelsWithText& with_text, std::string_view language_1,
    std::string_view language_2, const AudienceChannels& enabled_channels, bool audience_enabled);
std::vector<AudienceLanguage> build_available_languages_from_project(const std::vector<std::string>& originals,
    const std::vector<std::string>& translations_1, const std::vector<std::string>& translations_2,
    std::string_view language_1, std::string_view language_2, const AudienceChannels& enabled_channels,
    bool audience_enabled);

// The languages offered for one packet: its diagnostics' list when it has one, else its three text blocks.
std::vector<AudienceLanguage> available_audience_languages(
    const Json& packet, const AudienceChannels& enabled_channels, bool audience_enabled);

// The record a phone's request reaches: the first whose id, code or channel matches, else the first on offer.
std::optional<AudienceLanguage> resolve_audience_language(
    const Json& packet, std::string_view requested, const AudienceChannels& enabled_channels, bool audience_enabled);

std::string show_title_from_packet(const Json& packet, std::string_view fallback = "Vormelle");

// The small map an audience event carries for one requested language: a "status" or a "subtitle".
Json audience_payload(const Json& packet, std::string_view requested_language, const AudienceChannels& enabled_channels,
    bool audience_enabled);

// What decides whether a phone needs a new event: compact JSON with sorted keys of the payload's packet id,
// state, language, channel, text, slide index and flags.
std::string state_signature(const Json& payload);

} // namespace vormelle::audience
