// Import, re-split and new project: the operations of the show controller that replace the whole show, and the
// split settings they cut it with.
#include "show/show_controller.h"

#include "core/app/log_modules.h"
#include "core/script/script_import.h"
#include "core/text/text.h"
#include "import/document_import.h"
#include "import/extract_subtitles.h"
#include "show/document_slides.h"
#include "show/project_settings.h"
#include "translation/language_registry.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace vormelle {

namespace {

    // The old slides by trimmed text, each key's slides in show order; a slide is consumed from the front when a
    // new slide has exactly its text.
    using OldSlides = std::unordered_map<std::string, std::deque<SlideRecord>>;

} // namespace

// ----- Split settings -----------------------------------------------------------------------------------------

SplitSettings ShowController::get_split_settings() const { return current_split_settings(m_settings); }

nlohmann::ordered_json ShowController::get_split_settings_dict() const { return get_split_settings().to_dict(); }

SplitSettings ShowController::split_settings_from(const std::optional<SplitSettings>& settings) const
{
    // An empty optional falls back to the settings now stored in m_settings.
    return settings ? *settings : get_split_settings();
}

SplitSettings ShowController::split_settings_from(const nlohmann::json& settings) const
{
    // Reading depends only on the dictionary and the stored max_length, never on the current split
    // settings.
    return SplitSettings::from_dict(settings, m_settings.max_length);
}

// A project change marks the project unsaved, while a display-only change just raises the state
// version. Either way, the result is read back from m_settings after storing, not echoed from the
// argument.
SplitSettings ShowController::apply_split_settings(const std::optional<SplitSettings>& settings, SettingsChange kind)
{
    store_split_settings(m_settings, split_settings_from(settings));
    if (kind == SettingsChange::project)
        mark_unsaved();
    else
        bump_state();
    return get_split_settings();
}

SplitSettings ShowController::apply_split_settings(const nlohmann::json& settings, SettingsChange kind)
{
    return apply_split_settings(split_settings_from(settings), kind);
}

// ----- Import -------------------------------------------------------------------------------------------------

void ShowController::set_auto_translation_starter(AutoTranslationStarter starter)
{
    m_auto_translation_starter = std::move(starter);
}

// The show gets a new identity and the preflight results of the old show are dropped, since they
// were measured against different slides.
void ShowController::reset_show_identity()
{
    m_store.reset_identity();
    m_preflight.clear();
}

// Replaces the whole show with the slides of one document. A refused Live Lock check or an empty
// path returns before anything is read or changed.
void ShowController::import_and_extract(
    const std::filesystem::path& path, int max_length, bool auto_translate, std::string_view language)
{
    if (!require("Import document", LiveAction::edit_project))
        return;
    if (path.empty())
        return;
    // Read first: a document that cannot be read must leave the show exactly as it was.
    const std::string raw = read_text_document(path);

    save_state();
    // Bounded like every stored characters-per-line value, so a caller's 0 cannot make one-letter slides.
    m_settings.max_length = std::clamp(max_length, show_ranges::max_length.minimum, show_ranges::max_length.maximum);
    // The document is split with the just-clamped max_length. Its prepared text becomes
    // original_text, which later re-splits and previews start from, and its protected terms are
    // deduplicated into a set.
    DocumentSlides document = slides_of_document(raw, m_settings);
    const std::vector<std::string>& slides = document.slides;
    project_identity().original_text = std::move(document.prepared.text);
    m_protected_terms
        = std::set<std::string>(document.prepared.protected_terms.begin(), document.prepared.protected_terms.end());

    const std::size_t count = slides.size();
    ShowSnapshot show = snapshot_of_texts(slides);
    // The snapshot carries the current mode so that restore_state keeps the projection settings as
    // they are.
    show.projection_mode = m_settings.projection_mode;

    // The identity changes before the show is sent, so the first packet already names the new show.
    reset_show_identity();
    restore_state(show);
    // The new show goes on air: a held output is released as Resume does it, which sends the first slide.
    if (output_state() != OutputState::normal)
        resume_output();
    // Emptying the history here drops the snapshot taken above as well, so undo cannot reach back
    // past an import.
    clear_history();
    bump_state();
    show_log()->info("Imported {} slides from {}", count, path.filename().string());

    if (auto_translate) {
        // An empty language code keeps whatever language was selected before.
        const std::string code = language_code_from_choice(language);
        if (!code.empty())
            m_settings.selected_language = code;
        start_auto_translation_job();
    }
}

// The first available starter wins: an injected starter, then the built-in automatic job when a
// client factory exists. Otherwise only a warning is logged and nothing is translated.
void ShowController::start_auto_translation_job()
{
    if (m_auto_translation_starter) {
        m_auto_translation_starter(*this);
        return;
    }
    if (m_translation.has_client_factory()) {
        start_translation_job(TranslationJobKind::automatic);
        return;
    }
    show_log()->warn("Automatic translation is not available: the imported show stays untranslated");
}

// ----- Preview and re-split -----------------------------------------------------------------------------------

std::vector<std::string> ShowController::preview_resplit(const std::optional<SplitSettings>& settings) const
{
    // Without source text there is nothing to split, for example after a new project, so the
    // preview is empty.
    if (project_identity().original_text.empty())
        return {};
    const SplitSettings chosen = split_settings_from(settings);
    return smart_split(project_identity().original_text, chosen.max_chars_per_line, chosen.max_lines, chosen);
}

std::vector<std::string> ShowController::preview_resplit(const nlohmann::json& settings) const
{
    return preview_resplit(split_settings_from(settings));
}

void ShowController::apply_settings(
    std::optional<long long> new_max_length, const std::optional<SplitSettings>& settings)
{
    if (!require("Re-split project", LiveAction::modify_slide))
        return;
    resplit_with(split_settings_from(settings), new_max_length);
}

void ShowController::apply_settings(std::optional<long long> new_max_length, const nlohmann::json& settings)
{
    if (!require("Re-split project", LiveAction::modify_slide))
        return;
    resplit_with(split_settings_from(settings), new_max_length);
}

// Re-splits original_text and keeps each slide's record, translations included, wherever the new
// split has a slide with the same trimmed text.
void ShowController::resplit_with(const SplitSettings& chosen, std::optional<long long> new_max_length)
{
    SplitSettings wanted = chosen;
    // The value is clamped as a long long before the cast, so a value far above the maximum
    // becomes the maximum instead of overflowing int.
    if (new_max_length) {
        const auto& bounds = show_ranges::max_length;
        wanted.max_chars_per_line
            = static_cast<int>(std::clamp<long long>(*new_max_length, bounds.minimum, bounds.maximum));
    }
    // Without source text only the settings are stored, as a project change, and the slides stay
    // untouched.
    if (project_identity().original_text.empty()) {
        apply_split_settings(wanted, SettingsChange::project);
        bump_state();
        return;
    }

    save_state();
    // Old slides are grouped by trimmed text in show order. With old "A", "B", "A", the key A
    // holds the first and third slides; a new split "A", "A", "C" takes those two in order and
    // creates a fresh record for "C".
    OldSlides old_slides;
    m_show.records().for_each(
        [&old_slides](std::size_t, const SlideRecord& slide) { old_slides[text::trim(slide.text)].push_back(slide); });

    // Stored as display-only, since restore_state below marks the project unsaved anyway.
    const SplitSettings in_force = apply_split_settings(wanted, SettingsChange::display_only);
    const std::vector<std::string> texts
        = smart_split(project_identity().original_text, in_force.max_chars_per_line, in_force.max_lines, in_force);

    const std::size_t count = texts.size();
    std::vector<SlideRecord> slides;
    slides.reserve(count);
    for (const std::string& text : texts) {
        const auto found = old_slides.find(text::trim(text));
        if (found != old_slides.end() && !found->second.empty()) {
            slides.push_back(std::move(found->second.front()));
            found->second.pop_front();
            // The reused record takes the new text exactly as split, surrounding whitespace
            // included, because only the lookup used the trimmed form.
            slides.back().text = text;
        } else {
            slides.push_back(new_slide_record(text));
        }
    }
    ShowSnapshot show;
    show.slides.assign(slides);
    show.index = static_cast<long long>(m_show.current_index());
    show.projection_mode = m_settings.projection_mode;

    // One replacement of every list under the slide lock; the current index is kept within the new show.
    restore_state(show);
    bump_state();
    show_log()->info("Re-split project into {} slides", count);
}

// ----- New project --------------------------------------------------------------------------------------------

void ShowController::new_project()
{
    // Replaces the show with an empty one, clears the source text and protected terms, and
    // releases any held output.
    if (!require("New project", LiveAction::edit_project))
        return;
    save_state();
    // A running translation job is cancelled before the slides it writes into are cleared.
    m_translation.cancel();

    project_identity().original_text.clear();
    m_protected_terms.clear();
    reset_show_identity();
    // A fit warning from the old show is cleared.
    set_projection_warning(nullptr);
    ShowSnapshot empty_show;
    empty_show.projection_mode = m_settings.projection_mode;
    restore_state(empty_show);
    if (output_state() != OutputState::normal)
        resume_output();

    clear_history();
    // restore_state marks the show unsaved, so clearing must come after it for the empty project
    // to start as saved.
    clear_unsaved();
    bump_state();
    show_log()->info("New project");
}

} // namespace vormelle
