// Projects on the controller side: the project cache, applying a cache, opening a project or an autosave, saving.
#include "show/show_controller.h"

#include "core/app/logging.h"
#include "core/project/project_error.h"
#include "core/project/project_io.h"
#include "core/project/project_state.h"
#include "core/text/text.h"
#include "show/project_cache_inputs.h"
#include "show/project_settings.h"
#include "translation/language_registry.h"
#include "translation/translator_cache.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace vormelle {

namespace fs = std::filesystem;

namespace {

    constexpr auto logger = module_log<"show_control">;

    using project_values::member;
    using project_values::text_list;
    using project_values::to_integer;
    using project_values::to_text;

    std::string text_of(const nlohmann::ordered_json& value)
    {
        return value.is_null() ? std::string() : to_text(value);
    }

    template <typename T> std::vector<std::string> status_texts(const SharedList<T>& list)
    {
        std::vector<std::string> result;
        result.reserve(list.size());
        list.for_each([&result](std::size_t, const T& status) { result.emplace_back(to_string(status)); });
        return result;
    }

    SharedList<TranslationStatus> statuses_from(const nlohmann::ordered_json& value)
    {
        std::vector<TranslationStatus> result;
        for (const auto& text : text_list(value))
            result.push_back(translation_status_from_string(text).value_or(TranslationStatus::empty));
        return SharedList<TranslationStatus>(result);
    }

    bool is_name_start(char32_t c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDD);
    }

    bool is_name_char(char32_t c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6)
            || (c >= 0xF8 && c <= 0xFF) || c == '\'' || c == ' ' || c == '.' || c == '-';
    }

    // The speaker of a "Name: text" slide: an upper-case letter, 1 to 40 name characters, then a colon.
    std::optional<std::string> speaker_name(std::string_view slide)
    {
        const std::u32string head = text::decode(text::slice(slide, 0, 43));
        if (head.empty() || !is_name_start(head[0]))
            return std::nullopt;
        for (std::size_t position = 1; position < head.size() && position <= 41; ++position) {
            if (head[position] == U':') {
                if (position < 2)
                    return std::nullopt;
                std::string name = text::trim(text::encode(std::u32string_view(head).substr(0, position)));
                return name.empty() ? std::nullopt : std::optional<std::string>(std::move(name));
            }
            if (!is_name_char(head[position]))
                return std::nullopt;
        }
        return std::nullopt;
    }

} // namespace

// ----- The project cache ------------------------------------------------------------------------------------------

nlohmann::ordered_json ShowController::get_project_cache()
{
    return project_cache_for(m_project.current_project_path ? m_project.current_project_path->string() : "");
}

nlohmann::ordered_json ShowController::project_cache_for(const std::string& source_project_path)
{
    return build_project_cache(capture_project_cache_inputs(source_project_path));
}

ProjectCacheInputs ShowController::capture_project_cache_inputs(const std::string& source_project_path)
{
    ensure_project_identity();
    const Guard guard = lock_slides();
    ProjectCacheInputs inputs;
    inputs.source_project_path = source_project_path;
    inputs.project_id = m_project.current_project_id;
    inputs.show_id = m_project.current_show_id.empty() ? m_project.current_project_id : m_project.current_show_id;
    LegacyProjectLists& lists = inputs.lists;
    lists.subtitles = m_subtitles.to_vector();
    lists.slide_ids = m_slide_ids.to_vector();
    lists.translations = m_translations.get_all_translations();
    lists.secondary_translations = m_translations.get_all_secondary_translations();
    lists.translation_status_1 = status_texts(m_status_1);
    lists.translation_status_2 = status_texts(m_status_2);
    lists.comments = m_comments.to_vector();
    lists.slide_font_size_offsets = m_font_offsets.to_vector();
    lists.index = static_cast<long long>(m_current_index);
    lists.pins = get_pins();
    lists.projection_mode = m_settings.projection_mode;
    if (m_project.project_file_metadata.is_object())
        inputs.file_metadata = m_project.project_file_metadata;
    inputs.settings = m_settings;
    inputs.protected_terms.assign(m_protected_terms.begin(), m_protected_terms.end());
    inputs.translation_cache = translator().cache();
    return inputs;
}

nlohmann::ordered_json ShowController::get_runtime_settings() { return get_project_cache()["settings"]; }

void ShowController::apply_runtime_settings(const nlohmann::json& settings)
{
    if (!settings.is_object() || settings.empty())
        return;
    nlohmann::ordered_json cache = get_project_cache();
    for (const auto& [key, value] : settings.items())
        cache["settings"][key] = value;
    apply_cache(cache);
}

void ShowController::apply_cache(const nlohmann::ordered_json& given)
{
    static const nlohmann::ordered_json empty_cache = nlohmann::ordered_json::object();
    const nlohmann::ordered_json& cache = given.is_object() ? given : empty_cache;
    const std::size_t count = m_subtitles.size();

    // 1-2. Identity.
    const auto& metadata = member(cache, "_project_file_metadata");
    m_project.project_file_metadata = metadata.is_object() ? metadata : nlohmann::ordered_json::object();
    std::string project_id = text_of(member(cache, "project_id"));
    if (project_id.empty())
        project_id = text_of(member(metadata, "project_id"));
    if (project_id.empty())
        project_id = m_project.current_project_id;
    if (project_id.empty())
        project_id = new_slide_id();
    std::string show_id = text_of(member(cache, "show_id"));
    if (show_id.empty())
        show_id = text_of(member(metadata, "show_id"));
    if (show_id.empty())
        show_id = project_id;
    m_project.current_project_id = project_id;
    m_project.current_show_id = show_id;

    // 3-4. Languages and the translation budget.
    ShowSettings settings = m_settings;
    for (auto [key, target] : std::initializer_list<std::pair<const char*, std::string*>> {
             { "selected_lang", &settings.selected_language },
             { "secondary_lang", &settings.secondary_language },
             { "original_lang", &settings.original_language },
             { "translation_provider", &settings.translation_provider },
         }) {
        if (std::string value = text_of(member(cache, key)); !value.empty())
            *target = std::move(value);
    }
    const LanguageRegistry registry = load_language_registry(settings.translation_provider);
    settings.available_languages = registry.codes();
    settings.translation_language_source = registry.source;
    const std::string last_error = text_of(member(cache, "translation_language_last_error"));
    settings.translation_language_last_error = last_error.empty() ? registry.last_error : last_error;
    settings.translation_chars_sent_monthly
        = std::max<long long>(0, to_integer(member(cache, "translation_chars_sent_monthly")).value_or(0));

    // 5. Protected terms.
    std::set<std::string> terms;
    if (const auto& stored = member(cache, "protected_terms"); stored.is_array()) {
        for (const auto& term : text_list(stored)) {
            if (!text::is_blank(term))
                terms.insert(term);
        }
    } else {
        m_subtitles.for_each([&terms](std::size_t, const std::string& slide) {
            if (auto name = speaker_name(slide))
                terms.insert(std::move(*name));
        });
    }
    m_protected_terms = std::move(terms);

    // 7-10. Settings.
    const auto& group = member(cache, "settings");
    read_show_settings_group(group.is_object() ? nlohmann::json(group) : nlohmann::json::object(), settings);
    m_settings = std::move(settings);

    {
        const Guard guard = lock_slides();
        // 6. Per-slide lists.
        const auto& comments = member(cache, "comments");
        m_comments = comments.is_array() ? SharedList<std::string>(text_list(comments))
                                         : SharedList<std::string>(count, std::string());
        m_slide_ids.assign(text_list(member(cache, "slide_ids")));
        m_status_1 = statuses_from(member(cache, "translation_status_1"));
        m_status_2 = statuses_from(member(cache, "translation_status_2"));
        std::vector<int> offsets;
        if (const auto& stored = member(cache, "slide_font_size_offsets"); stored.is_array()) {
            for (const auto& value : stored) {
                const auto offset = project_values::strict_integer(value);
                offsets.push_back(offset
                        ? static_cast<int>(std::clamp<long long>(*offset, show_ranges::slide_font_size_offset.minimum,
                            show_ranges::slide_font_size_offset.maximum))
                        : 0);
            }
        }
        m_font_offsets.assign(offsets);
        {
            const std::scoped_lock lock(m_pins_lock);
            m_pins.clear();
            if (const auto& pins = member(cache, "pins"); pins.is_array()) {
                for (const auto& pin : pins) {
                    const auto value = to_integer(pin);
                    if (value && *value >= std::numeric_limits<int>::min() && *value <= std::numeric_limits<int>::max())
                        m_pins.insert(static_cast<int>(*value));
                    else
                        logger()->warn("Ignoring invalid pinned slide value {} from project cache", pin.dump());
                }
            }
        }

        // 11. The translator's cache and translation 2.
        try {
            if (const auto& stored = member(cache, "translation_cache"); !stored.is_null())
                translator().merge_cache(nlohmann::json(stored));
        } catch (const std::exception& error) {
            logger()->warn("Could not merge translation cache: {}", error.what());
        }
        const auto& secondary = member(cache, "secondary_translations");
        const std::vector<std::string> translations = m_translations.get_all_translations();
        m_translations.set_translation_lists(SharedList<std::string>(translations),
            secondary.is_array() ? SharedList<std::string>(text_list(secondary))
                                 : SharedList<std::string>(count, std::string()));

        // 12. Alignment.
        ensure_lengths();
    }
    bump_state();
    send_opened_project_style();
}

void ShowController::send_opened_project_style() { send_projection_style(); }

// ----- Opening ----------------------------------------------------------------------------------------------------

nlohmann::ordered_json ShowController::load_project(const fs::path& path)
{
    if (!require("Open project", LiveAction::edit_project) || path.empty())
        return nlohmann::ordered_json::object();
    LoadedProject loaded = ::vormelle::load_project(path);
    {
        const Guard guard = lock_slides();
        m_subtitles.assign(loaded.originals);
        m_translations.set_all_translations(loaded.translations);
        m_project.original_text = text::join(loaded.originals, "\n\n");
        m_current_index = 0;
        m_project.current_project_path = path;
    }
    apply_cache(loaded.cache);
    const auto index = to_integer(member(loaded.cache, "current_index"));
    const long long last = static_cast<long long>(m_subtitles.size()) - 1;
    m_current_index = m_subtitles.empty() || !index ? 0 : static_cast<std::size_t>(std::clamp(*index, 0LL, last));
    m_history.clear();
    clear_unsaved();
    m_project.last_saved_at = seconds_since_epoch();
    // Released as Resume does it (backends and projection window told too), which sends the first slide.
    if (output_state() != OutputState::normal)
        resume_output();
    else
        safe_send_current();
    bump_state();
    return loaded.cache;
}

nlohmann::ordered_json ShowController::load_autosave_recovery(const fs::path& path)
{
    nlohmann::ordered_json cache = load_project(path);
    if (cache.empty())
        return cache;
    const std::string source = text::trim(text_of(member(cache, "source_project_path")));
    std::error_code error;
    if (!source.empty() && fs::exists(source, error))
        m_project.current_project_path = fs::path(source);
    else
        m_project.current_project_path.reset();
    m_project.last_saved_at.reset();
    mark_unsaved();
    safe_send_current();
    bump_state();
    return cache;
}

// ----- Saving -----------------------------------------------------------------------------------------------------

fs::path ShowController::save_project(const std::optional<fs::path>& path, bool force_json)
{
    const std::optional<fs::path> target = path && !path->empty() ? path : m_project.current_project_path;
    if (!target || target->empty())
        throw ProjectError("No project path selected");
    // An autosave still being written must end before this save: finishing after it, it would look newer than the
    // project and the next start would offer its older show as a recovery.
    m_autosave_writer.wait_idle();
    ensure_lengths();
    const nlohmann::ordered_json cache = project_cache_for(target->string());
    const fs::path written = ::vormelle::save_project(*target, m_subtitles.to_vector(),
        m_translations.get_all_translations(), cache, ProjectSaveOptions { force_json, true, true });
    m_project.current_project_path = written;
    m_project.last_saved_at = seconds_since_epoch();
    clear_unsaved();
    return written;
}

std::optional<fs::path> ShowController::backup_existing_file(const fs::path& path)
{
    return ::vormelle::backup_existing_file(path);
}

} // namespace vormelle
