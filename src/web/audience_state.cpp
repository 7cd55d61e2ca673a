/*
 * Turns projection packets (JSON maps) into the small maps audience phones receive, and decides
 * which subtitle languages a phone may choose. Language records come from a packet's diagnostics
 * list, or else from its role-tagged text blocks. They are filtered by the enabled channels and
 * given unique ids. resolve_audience_language picks one record for a request, audience_payload
 * builds the status or subtitle map around it, and state_signature reduces that map to the fields
 * that decide a resend.
 */
#include "web/audience_state.h"

#include "core/text/text.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <utility>

namespace vormelle::audience {

namespace {

    // audience_payload reads a packet only when its "schema" string equals this exactly; anything
    // else, a missing schema included, yields the waiting status.
    constexpr const char* kSchema = "vormelle.projection.v1";

    struct Alias {
        std::string_view name;
        std::string_view meaning;
    };

    // Shared by normalize_language_id and normalize_channel, which lower-case the key before the
    // exact lookup. The meanings are channel names with underscores, so "primary" as a language id
    // becomes "translation_1", not "translation-1".
    constexpr std::array<Alias, 13> kAliases { {
        { "source", "original" },
        { "orig", "original" },
        { "original_text", "original" },
        { "t1", "translation_1" },
        { "translation1", "translation_1" },
        { "translation-1", "translation_1" },
        { "primary", "translation_1" },
        { "tr1", "translation_1" },
        { "t2", "translation_2" },
        { "translation2", "translation_2" },
        { "translation-2", "translation_2" },
        { "secondary", "translation_2" },
        { "tr2", "translation_2" },
    } };

    std::optional<std::string_view> alias_meaning(std::string_view key)
    {
        for (const auto& alias : kAliases) {
            if (alias.name == key)
                return alias.meaning;
        }
        return std::nullopt;
    }

    bool is_channel(std::string_view value)
    {
        return std::find(std::begin(CHANNEL_ORDER), std::end(CHANNEL_ORDER), value) != std::end(CHANNEL_ORDER);
    }

    std::string replace_all(std::string value, char from, char to)
    {
        std::replace(value.begin(), value.end(), from, to);
        return value;
    }

    // Malformed packets come from outside: every read tolerates a missing key or a value of the wrong type.
    std::string string_at(const Json& map, std::string_view key)
    {
        if (!map.is_object())
            return {};
        const auto found = map.find(key);
        // A missing key, a non-string value and an empty string all give "", so a caller that must
        // tell absence apart checks the key itself, as audience_payload does for "output_state".
        return found != map.end() && found->is_string() ? found->get<std::string>() : std::string {};
    }

    // Loose truthiness for flags from outside: null is false, 0 and 0.0 are false, and any
    // non-empty string is true, so "false" and "0" count as on; empty arrays and maps are false.
    bool truthy(const Json& value)
    {
        if (value.is_boolean())
            return value.get<bool>();
        if (value.is_number_integer())
            return value.get<long long>() != 0;
        if (value.is_number())
            return value.get<double>() != 0.0;
        if (value.is_string())
            return !value.get_ref<const std::string&>().empty();
        if (value.is_array() || value.is_object())
            return !value.empty();
        return false;
    }

    bool flag_at(const Json& map, std::string_view key)
    {
        if (!map.is_object())
            return false;
        const auto found = map.find(key);
        return found != map.end() && truthy(*found);
    }

    long long integer_at(const Json& map, std::string_view key)
    {
        if (!map.is_object())
            return 0;
        const auto found = map.find(key);
        if (found == map.end())
            return 0;
        if (found->is_number_integer())
            return found->get<long long>();
        if (found->is_number_float()) {
            const double value = found->get<double>();
            // Floats are truncated toward zero, 2.9 giving 2 and -2.9 giving -2, and magnitudes of
            // 1e15 or more give 0, which keeps the cast within the range of long long; strings
            // such as "3" give 0.
            return value > -1e15 && value < 1e15 ? static_cast<long long>(value) : 0;
        }
        return 0;
    }

    // Returns the first object in "lines" whose "role" equals the channel name, or null; the
    // pointer refers into the packet and is valid only as long as the packet is.
    const Json* text_block(const Json& packet, std::string_view role)
    {
        const auto lines = packet.find("lines");
        if (lines == packet.end() || !lines->is_array())
            return nullptr;
        for (const auto& block : *lines) {
            if (block.is_object() && string_at(block, "role") == role)
                return &block;
        }
        return nullptr;
    }

    bool has_schema(const Json& packet) { return packet.is_object() && string_at(packet, "schema") == kSchema; }

    Json status_payload(std::string_view state, std::string_view message, bool blackout, bool paused)
    {
        Json out = Json::object();
        out["type"] = "status";
        out["state"] = state;
        out["message"] = message;
        out["blackout"] = blackout;
        out["paused"] = paused;
        return out;
    }

    struct ChannelCandidate {
        std::string_view channel;
        std::string language;
        bool has_text = false;
    };

    // The records of the candidate channels in channel order; an id already taken falls back to the channel name.
    std::vector<AudienceLanguage> languages_of(
        const std::array<ChannelCandidate, 3>& candidates, const AudienceChannels& enabled_channels)
    {
        std::vector<AudienceLanguage> out;
        for (const auto& candidate : candidates) {
            if (!candidate.has_text || !enabled_channels.enabled(candidate.channel))
                continue;
            AudienceLanguage record;
            record.channel = std::string(candidate.channel);
            // The original channel has no language code of its own, so its record is fixed
            // whatever language its block reports.
            if (candidate.channel == "original") {
                record.id = "original";
                record.code = "original";
                record.label = "Original";
            } else {
                const bool first = candidate.channel == "translation_1";
                const std::string code = normalize_language_id(candidate.language);
                // With no code the id falls back to the hyphenated form, "translation-1" or
                // "translation-2", which differs from the underscore channel name used on a
                // collision.
                record.id = code.empty() ? (first ? "translation-1" : "translation-2") : code;
                record.code = code;
                record.label = language_label(candidate.language, first ? "Translation 1" : "Translation 2");
            }
            // Example: language_1 "fr" and language_2 "fr" both normalise to "fr", so
            // translation_1 gets id "fr" and translation_2, finding it taken, gets id
            // "translation_2" while keeping code "fr".
            const bool taken
                = std::any_of(out.begin(), out.end(), [&](const auto& other) { return other.id == record.id; });
            if (taken)
                record.id = record.channel;
            out.push_back(std::move(record));
        }
        return out;
    }

    bool any_text(const std::vector<std::string>& texts)
    {
        return std::any_of(texts.begin(), texts.end(), [](const auto& value) { return !clean_text(value).empty(); });
    }

    // Entries that are not maps or name no known channel are skipped, and ids are made unique in
    // list order before the filter at the end.
    std::vector<AudienceLanguage> languages_from_list(const Json& list, const AudienceChannels& enabled_channels)
    {
        std::vector<AudienceLanguage> records;
        for (const auto& entry : list) {
            if (!entry.is_object())
                continue;
            const std::string channel = normalize_channel(string_at(entry, "channel"));
            if (channel.empty())
                continue;
            AudienceLanguage record;
            record.channel = channel;
            // The id comes from "id", else "code", else the channel, and is then normalised; an
            // entry with only channel "t2" thus gets id "translation-2", and below, code
            // "translation-2".
            std::string id = string_at(entry, "id");
            if (id.empty())
                id = string_at(entry, "code");
            if (id.empty())
                id = channel;
            record.id = normalize_language_id(id);
            const bool taken
                = std::any_of(records.begin(), records.end(), [&](const auto& other) { return other.id == record.id; });
            if (record.id.empty() || taken)
                record.id = channel;
            record.code = normalize_language_id(string_at(entry, "code"));
            if (record.code.empty())
                record.code = record.id;
            std::string label = text::trim(string_at(entry, "label"));
            if (label.empty())
                label = text::trim(text::to_upper(record.id));
            if (label.empty())
                label = channel;
            record.label = label;
            const auto available = entry.find("available");
            // A missing "available" counts as available; only a present value that truthy rejects
            // marks the record off.
            record.available = available == entry.end() || truthy(*available);
            records.push_back(std::move(record));
        }
        // Filtering comes after id assignment, so an unavailable or disabled entry still reserves
        // its id and can push a later entry with the same id to its channel name.
        std::erase_if(records,
            [&](const auto& record) { return !record.available || !enabled_channels.enabled(record.channel); });
        return records;
    }

} // namespace

bool AudienceChannels::enabled(std::string_view channel) const
{
    if (channel == "original")
        return original;
    if (channel == "translation_1")
        return translation_1;
    if (channel == "translation_2")
        return translation_2;
    return false;
}

Json AudienceChannels::to_dict() const
{
    // Json is ordered_json, so keys keep this insertion order in the output.
    Json out = Json::object();
    out["original"] = original;
    out["translation_1"] = translation_1;
    out["translation_2"] = translation_2;
    return out;
}

Json AudienceLanguage::to_dict() const
{
    Json out = Json::object();
    out["id"] = id;
    out["channel"] = channel;
    out["code"] = code;
    out["label"] = label;
    out["available"] = available;
    return out;
}

Json to_json(const std::vector<AudienceLanguage>& languages)
{
    Json out = Json::array();
    for (const auto& language : languages)
        out.push_back(language.to_dict());
    return out;
}

std::string clean_text(std::string_view value) { return text::trim(text::normalize_newlines(value)); }

std::string normalize_language_id(std::string_view value)
{
    const std::string key = text::to_lower(text::trim(value));
    if (const auto meaning = alias_meaning(key))
        return std::string(*meaning);
    // The alias lookup comes before the replacements, so alias meanings keep their underscore;
    // other values have spaces and underscores turned into hyphens, "en us" giving "en-us".
    return replace_all(replace_all(key, ' ', '-'), '_', '-');
}

std::string normalize_channel(std::string_view value)
{
    // Spaces become underscores before the alias lookup, so "translation 1" is a channel name
    // directly while "translation-1" is reached through the alias table; a language code such as
    // "fr" gives empty.
    std::string key = replace_all(text::to_lower(text::trim(value)), ' ', '_');
    if (const auto meaning = alias_meaning(key))
        key = std::string(*meaning);
    return is_channel(key) ? key : std::string {};
}

AudienceChannels normalize_enabled_channels(const Json& channels)
{
    AudienceChannels out;
    if (!channels.is_object())
        return out;
    // Keys other than the three channel names are ignored; {"original": 0} turns only the original
    // channel off.
    for (const auto& [key, value] : channels.items()) {
        const bool on = truthy(value);
        if (key == "original")
            out.original = on;
        else if (key == "translation_1")
            out.translation_1 = on;
        else if (key == "translation_2")
            out.translation_2 = on;
    }
    return out;
}

std::string language_label(std::string_view code, std::string_view fallback)
{
    const std::string trimmed = text::trim(code);
    return trimmed.empty() ? std::string(fallback) : text::to_upper(trimmed);
}

std::vector<AudienceLanguage> build_available_languages_from_project(const std::vector<std::string>& originals,
    const std::vector<std::string>& translations_1, const std::vector<std::string>& translations_2,
    std::string_view language_1, std::string_view language_2, const AudienceChannels& enabled_channels,
    bool audience_enabled)
{
    if (!audience_enabled)
        return {};
    return build_available_languages({ .original = any_text(originals),
                                         .translation_1 = any_text(translations_1),
                                         .translation_2 = any_text(translations_2) },
        language_1, language_2, enabled_channels, audience_enabled);
}

std::vector<AudienceLanguage> build_available_languages(const ChannelsWithText& with_text, std::string_view language_1,
    std::string_view language_2, const AudienceChannels& enabled_channels, bool audience_enabled)
{
    if (!audience_enabled)
        return {};
    const std::array<ChannelCandidate, 3> candidates { {
        { "original", "", with_text.original },
        { "translation_1", std::string(language_1), with_text.translation_1 },
        { "translation_2", std::string(language_2), with_text.translation_2 },
    } };
    return languages_of(candidates, enabled_channels);
}

std::vector<AudienceLanguage> available_audience_languages(
    const Json& packet, const AudienceChannels& enabled_channels, bool audience_enabled)
{
    if (!audience_enabled || !packet.is_object())
        return {};
    const auto diagnostics = packet.find("diagnostics");
    if (diagnostics != packet.end() && diagnostics->is_object()) {
        const auto list = diagnostics->find("audience_languages");
        // A present diagnostics list wins even when it is empty or all its entries are filtered
        // out; the text blocks are then not consulted.
        if (list != diagnostics->end() && list->is_array())
            return languages_from_list(*list, enabled_channels);
    }
    std::array<ChannelCandidate, 3> candidates { {
        { "original", "", false },
        { "translation_1", "", false },
        { "translation_2", "", false },
    } };
    for (auto& candidate : candidates) {
        if (const Json* block = text_block(packet, candidate.channel)) {
            // A channel counts only when its block's text is non-blank after clean_text; a block
            // missing from the packet leaves the candidate without text.
            candidate.has_text = !clean_text(string_at(*block, "text")).empty();
            candidate.language = string_at(*block, "language");
        }
    }
    return languages_of(candidates, enabled_channels);
}

std::optional<AudienceLanguage> resolve_audience_language(
    const Json& packet, std::string_view requested, const AudienceChannels& enabled_channels, bool audience_enabled)
{
    const auto languages = available_audience_languages(packet, enabled_channels, audience_enabled);
    if (languages.empty())
        return std::nullopt;
    // The request is tried both as a language id and as a channel name, so "fr", "tr1" and
    // "Translation 1" can all reach a record; the records' own fields are normalised the same way
    // before comparing.
    const std::string as_id = normalize_language_id(requested);
    const std::string as_channel = normalize_channel(requested);
    for (const auto& record : languages) {
        const bool id_matches = !as_id.empty()
            && (as_id == normalize_language_id(record.id) || as_id == normalize_language_id(record.code)
                || as_id == normalize_language_id(record.channel));
        const bool channel_matches = !as_channel.empty() && as_channel == record.channel;
        if (id_matches || channel_matches)
            return record;
    }
    // An empty or unmatched request gets the first record, which follows channel order when built
    // from text blocks and list order when taken from diagnostics.
    return languages.front();
}

std::string show_title_from_packet(const Json& packet, std::string_view fallback)
{
    std::string title;
    // A non-blank title in diagnostics wins over the packet's top-level one; a diagnostics value
    // that is not a map yields no title through string_at.
    if (packet.is_object()) {
        const auto diagnostics = packet.find("diagnostics");
        if (diagnostics != packet.end())
            title = text::trim(string_at(*diagnostics, "show_title"));
        if (title.empty())
            title = text::trim(string_at(packet, "show_title"));
    }
    return title.empty() ? std::string(fallback) : title;
}

Json audience_payload(const Json& packet, std::string_view requested_language, const AudienceChannels& enabled_channels,
    bool audience_enabled)
{
    if (!audience_enabled)
        return status_payload("disabled", "Audience Mode is disabled", false, false);
    if (!has_schema(packet))
        return status_payload("waiting", "Waiting for the show to start", false, false);

    const bool blackout = flag_at(packet, "blackout") || flag_at(packet, "panic_black");
    std::string output_state = text::to_lower(string_at(packet, "output_state"));
    // Only a truly absent output_state is treated as live, because string_at gives "" for a
    // non-string value as well as a missing one.
    if (packet.find("output_state") == packet.end())
        output_state = "live";
    const bool paused = flag_at(packet, "paused") || output_state == "paused";
    // slide_number counts from 1 and slide_index from 0: slide 5 gives 4, and a missing or zero
    // number gives 0 rather than -1.
    const long long slide_index = std::max(0LL, integer_at(packet, "slide_number") - 1);

    const auto record = resolve_audience_language(packet, requested_language, enabled_channels, audience_enabled);
    if (!record) {
        Json out = status_payload("waiting", "No audience subtitle language is available", blackout, paused);
        out["slide_index"] = slide_index;
        out["slide_count"] = integer_at(packet, "slide_count");
        return out;
    }

    const bool black_slide = flag_at(packet, "is_black_slide");
    std::string line;
    std::string state = paused ? "paused" : "live";
    // Blackout or a black slide outranks pause in "state" and leaves the text empty; the paused
    // flag is still reported as it is.
    if (blackout || black_slide) {
        state = "blackout";
    } else if (flag_at(packet, "is_comment_slide")) {
        line = clean_text(string_at(packet, "composed_text"));
    } else if (const Json* block = text_block(packet, record->channel)) {
        line = clean_text(string_at(*block, "text"));
    }

    // Fallbacks for records with empty fields: language prefers id, then code, then channel, and
    // label prefers label, then id, then channel.
    std::string language = record->id;
    if (language.empty())
        language = record->code.empty() ? record->channel : record->code;
    std::string label = record->label;
    if (label.empty())
        label = record->id.empty() ? record->channel : record->id;

    Json out = Json::object();
    out["type"] = "subtitle";
    out["slide_index"] = slide_index;
    out["slide_count"] = integer_at(packet, "slide_count");
    out["language"] = language;
    out["channel"] = record->channel;
    out["label"] = label;
    out["text"] = line;
    out["state"] = state;
    out["blackout"] = blackout || black_slide;
    out["paused"] = paused;
    out["packet_id"] = string_at(packet, "packet_id");
    out["timestamp"] = string_at(packet, "timestamp");
    out["show_title"] = show_title_from_packet(packet);
    return out;
}

std::string state_signature(const Json& payload)
{
    // nlohmann::json (unlike ordered_json) keeps its keys sorted, which makes the text canonical.
    nlohmann::json signature = nlohmann::json::object();
    // slide_count, label, timestamp, show_title and type are left out, so a change in those alone
    // sends no new event unless the packet id changes too.
    for (const char* key :
        { "packet_id", "state", "language", "channel", "text", "slide_index", "paused", "blackout" }) {
        const auto found = payload.find(key);
        // A missing key becomes null, so an absent field and a present one differ in the
        // signature.
        signature[key] = found != payload.end() ? nlohmann::json(*found) : nlohmann::json(nullptr);
    }
    // Compact output with invalid UTF-8 replaced instead of throwing, so a bad text cannot break
    // the comparison.
    return signature.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace vormelle::audience
