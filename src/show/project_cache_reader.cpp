/*
 * Reads a stored project cache back into ProjectCacheContents and tolerates any shape of content:
 * a missing or mistyped key falls back to the file metadata, the current settings or a fresh
 * value. The order is identity, then languages and the translation registry, then protected terms,
 * then the settings group. Last come each slide's stored values, laid over the slides read from
 * the file. The helpers in the anonymous namespace turn single JSON values into offsets, pins,
 * statuses and speaker names, and answer a bad value with an empty, zero or skipped result instead
 * of failing.
 */
#include "show/project_cache_reader.h"

#include "core/app/log_modules.h"
#include "core/project/project_state.h"
#include "core/text/text.h"
#include "show/project_settings.h"
#include "translation/language_registry.h"

#include <algorithm>
#include <limits>

namespace vormelle {

namespace {

    using project_values::member;
    using project_values::text_list;
    using project_values::to_integer;
    using project_values::to_text;

    // Past the end it returns a reference to a function-local static, so a short stored list
    // yields empty strings; the reference stays valid for the program's life.
    const std::string& at_or_empty(const std::vector<std::string>& list, std::size_t index)
    {
        static const std::string empty;
        return index < list.size() ? list[index] : empty;
    }

    TranslationStatus status_from(const std::string& text)
    {
        // An unknown or empty status string reads as TranslationStatus::empty instead of failing.
        return translation_status_from_string(text).value_or(TranslationStatus::empty);
    }

    // Whole numbers as stored; anything else, or a number no int holds, reads as 0. Auto-fit lowers an offset as far
    // as the slide needs, past the range the operator's keys reach, so cutting it here would make a fitted slide
    // overflow again after a save and reopen: only the effective size is bounded, where it is drawn.
    std::vector<int> offsets_from(const nlohmann::ordered_json& stored)
    {
        std::vector<int> offsets;
        if (!stored.is_array())
            return offsets;
        for (const auto& value : stored) {
            const auto offset = project_values::strict_integer(value);
            const bool fits
                = offset && *offset >= std::numeric_limits<int>::min() && *offset <= std::numeric_limits<int>::max();
            // An element that does not fit still takes a slot, so later offsets keep their slide
            // positions; e.g. [3, 1e12, -2] reads as {3, 0, -2}.
            offsets.push_back(fits ? static_cast<int>(*offset) : 0);
        }
        return offsets;
    }

    std::set<long long> pins_from(const nlohmann::ordered_json& stored)
    {
        std::set<long long> pins;
        if (!stored.is_array())
            return pins;
        for (const auto& pin : stored) {
            const auto value = to_integer(pin);
            // Pins are slide indices, and an out-of-range value is dropped with a warning rather
            // than zeroed, since a 0 would pin the first slide. A duplicate collapses in the set.
            // A negative pin passes this check but matches no index in read_project_cache.
            if (value && *value >= std::numeric_limits<int>::min() && *value <= std::numeric_limits<int>::max())
                pins.insert(*value);
            else
                show_log()->warn("Ignoring invalid pinned slide value {} from project cache", pin.dump());
        }
        return pins;
    }

    bool is_name_start(char32_t c)
    {
        // Upper-case ASCII plus two ranges of code points from the Latin-1 block, which decode
        // gives as single char32_t values.
        return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDD);
    }

    bool is_name_char(char32_t c)
    {
        // Lower case is also accepted here, along with apostrophe, space, full stop and hyphen, so
        // names such as O'Neil or Jean-Luc pass. Any other character, a digit for instance, means
        // no speaker.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6)
            || (c >= 0xF8 && c <= 0xFF) || c == '\'' || c == ' ' || c == '.' || c == '-';
    }

    // The speaker of a "Name: text" slide: an upper-case letter, 1 to 40 name characters, then a colon.
    std::optional<std::string> speaker_name(std::string_view slide)
    {
        // Only the head is decoded: the start letter, up to 40 name characters, the colon and one
        // spare position that is never examined.
        const std::u32string head = text::decode(text::slice(slide, 0, 43));
        if (head.empty() || !is_name_start(head[0]))
            return std::nullopt;
        // Scans positions 1 to 41. For example, "ANNA: Hello" stops at position 4 and gives
        // "ANNA". A colon at 41 gives the start letter plus 40 characters.
        for (std::size_t position = 1; position < head.size() && position <= 41; ++position) {
            if (head[position] == U':') {
                // A colon at position 1 would leave a single-letter name, which is refused.
                if (position < 2)
                    return std::nullopt;
                // Trimming drops a space before the colon, so "ANNA : Hi" also gives "ANNA".
                std::string name = text::trim(text::encode(std::u32string_view(head).substr(0, position)));
                return name.empty() ? std::nullopt : std::optional<std::string>(std::move(name));
            }
            if (!is_name_char(head[position]))
                return std::nullopt;
        }
        // No colon within the scanned head, or the slide ended first, means no speaker.
        return std::nullopt;
    }

} // namespace

ProjectCacheContents read_project_cache(const nlohmann::ordered_json& given, const SlideRecords& slides,
    const ShowSettings& current_settings, const std::string& current_project_id)
{
    static const nlohmann::ordered_json empty_cache = nlohmann::ordered_json::object();
    // Anything but a map is read through an empty map, so the rest of the function sees one shape.
    const nlohmann::ordered_json& cache = given.is_object() ? given : empty_cache;
    ProjectCacheContents contents;

    // Identity.
    const auto& metadata = member(cache, "_project_file_metadata");
    contents.file_metadata = metadata.is_object() ? metadata : nlohmann::ordered_json::object();
    // The project id falls back in this order: the cache's top level, the file metadata, the
    // caller's current id, then a fresh id. For example, a cache whose metadata alone holds
    // project_id "p1" gives "p1".
    std::string project_id = to_text(member(cache, "project_id"));
    if (project_id.empty())
        project_id = to_text(member(metadata, "project_id"));
    if (project_id.empty())
        project_id = current_project_id;
    if (project_id.empty())
        project_id = new_slide_id();
    std::string show_id = to_text(member(cache, "show_id"));
    if (show_id.empty())
        show_id = to_text(member(metadata, "show_id"));
    // A show id defaults to the project id, as ProjectStore::ensure_identity also does.
    if (show_id.empty())
        show_id = project_id;
    contents.project_id = std::move(project_id);
    contents.show_id = std::move(show_id);

    // Languages and the translation budget.
    ShowSettings settings = current_settings;
    // Each language or provider key overrides the current setting only when it reads as non-empty
    // text; an empty or absent key keeps the running value.
    for (auto [key, target] : std::initializer_list<std::pair<const char*, std::string*>> {
             { "selected_lang", &settings.selected_language },
             { "secondary_lang", &settings.secondary_language },
             { "original_lang", &settings.original_language },
             { "translation_provider", &settings.translation_provider },
         }) {
        if (std::string value = to_text(member(cache, key)); !value.empty())
            *target = std::move(value);
    }
    // The registry is loaded after the provider has been read, so the available languages and
    // their source belong to the provider the cache selects.
    const LanguageRegistry registry = load_language_registry(settings.translation_provider);
    settings.available_languages = registry.codes();
    settings.translation_language_source = registry.source;
    const std::string last_error = to_text(member(cache, "translation_language_last_error"));
    // A stored error wins over the registry's own.
    settings.translation_language_last_error = last_error.empty() ? registry.last_error : last_error;
    // A missing, non-integer or negative monthly count becomes 0.
    settings.translation_chars_sent_monthly
        = std::max<long long>(0, to_integer(member(cache, "translation_chars_sent_monthly")).value_or(0));

    // Protected terms: the stored list, else the speakers' names.
    if (const auto& stored = member(cache, "protected_terms"); stored.is_array()) {
        // A stored array, even an empty one, is used as is, with blank entries dropped. Only an
        // absent or non-array key makes the terms come from speaker names.
        for (const auto& term : text_list(stored)) {
            if (!text::is_blank(term))
                contents.protected_terms.insert(term);
        }
    } else {
        // Each slide whose text opens with "Name:" adds that name; duplicates collapse in the set.
        slides.for_each([&contents](std::size_t, const SlideRecord& slide) {
            if (auto name = speaker_name(slide.text))
                contents.protected_terms.insert(std::move(*name));
        });
    }

    // The settings group, over the languages read above.
    const auto& group = member(cache, "settings");
    // The ordered map is converted because read_show_settings_group takes plain nlohmann::json; a
    // non-map group reads as empty.
    read_show_settings_group(group.is_object() ? nlohmann::json(group) : nlohmann::json::object(), settings);
    contents.settings = std::move(settings);

    // Per-slide values.
    const std::vector<std::string> comments = text_list(member(cache, "comments"));
    const std::vector<std::string> ids = text_list(member(cache, "slide_ids"));
    const std::vector<std::string> secondary = text_list(member(cache, "secondary_translations"));
    const std::vector<std::string> status_1 = text_list(member(cache, "translation_status_1"));
    const std::vector<std::string> status_2 = text_list(member(cache, "translation_status_2"));
    const std::vector<int> offsets = offsets_from(member(cache, "slide_font_size_offsets"));
    const std::set<long long> pins = pins_from(member(cache, "pins"));
    // Copying the slides gives contents the same count and keeps each slide's text and translation
    // 1; each slot is then replaced below.
    contents.slides = slides;
    for (std::size_t index = 0; index < slides.size(); ++index) {
        SlideRecord slide = slides[index];
        // A slide past the stored id list gets a fresh id; entries of any stored list beyond the
        // slide count are never read.
        slide.id = index < ids.size() ? ids[index] : new_slide_id();
        slide.comment = at_or_empty(comments, index);
        slide.translation_2 = at_or_empty(secondary, index);
        slide.status_1 = status_from(at_or_empty(status_1, index));
        slide.status_2 = status_from(at_or_empty(status_2, index));
        slide.font_offset = index < offsets.size() ? offsets[index] : 0;
        // Pins match by index; e.g. pins [0, 5] with three slides pins only slide 0.
        slide.pinned = pins.contains(static_cast<long long>(index));
        contents.slides.set(index, std::move(slide));
    }
    return contents;
}

} // namespace vormelle
