// Machine translation of the show controller: starting a job with the show's settings (the jobs themselves are
// TranslationJobs'), the character counter, the automatic switch and the target languages.
#include "show/show_controller.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"
#include "translation/language_registry.h"

namespace vormelle {

void ShowController::start_translation_job(TranslationJobKind kind)
{
    if (!require(translation_job_action(kind), LiveAction::translation))
        return;
    // Only missing_secondary fills translation 2 with secondary_language; automatic and
    // missing_primary both target selected_language, always translating from original_language.
    const bool secondary = kind == TranslationJobKind::missing_secondary;
    // The callback reaches finish_translation_job through the dispatcher once the worker ends. A
    // start that TranslationJobs skips, because a job is active or the show is empty, never calls
    // it.
    m_translation.start(
        { kind, m_settings.original_language, secondary ? m_settings.secondary_language : m_settings.selected_language,
            m_protected_terms },
        [this](const TranslationJobEnd& end) { finish_translation_job(end); });
}

void ShowController::finish_translation_job(const TranslationJobEnd& end)
{
    // counted is false for a cancelled job, so a cancel adds nothing even when slides were already
    // written. The amount added is the estimate made at the start, not the characters actually
    // sent.
    if (end.counted)
        m_settings.translation_chars_sent_monthly += end.estimate;
    // Translation 2 is on screen only in the two projection modes that show it; translation 1
    // follows the show_translation switch. The slide is re-sent only in those cases, while the
    // state is bumped either way.
    const bool on_screen = end.slot == TranslationSlot::secondary
        ? (m_settings.projection_mode == "translation_secondary"
            || m_settings.projection_mode == "original_translation_secondary")
        : m_settings.show_translation;
    if (on_screen)
        safe_send_current();
    bump_state();
}

// ----- Switch, languages, diagnostics ----------------------------------------------------------------------------

void ShowController::set_auto_translate_enabled(bool enabled)
{
    if (!require("Change automatic translation setting", LiveAction::translation))
        return;
    m_settings.auto_translate_enabled = enabled;
    mark_unsaved();
}

// The choice is turned into a code and checked against the registry of the current
// translation_provider. An unsupported code is logged and leaves the setting unchanged and
// unsaved.
void ShowController::set_selected_language(std::string_view choice)
{
    if (!require("Change translation 1 language", LiveAction::output_settings))
        return;
    const std::string code = language_code_from_choice(choice);
    if (!load_language_registry(m_settings.translation_provider).contains(code)) {
        show_log()->warn("Unsupported primary translation language: {}", choice);
        return;
    }
    m_settings.selected_language = code;
    mark_unsaved();
}

// Same rule as translation 1: a code the current provider's registry lacks is logged and refused.
void ShowController::set_secondary_language(std::string_view choice)
{
    if (!require("Change translation 2 language", LiveAction::output_settings))
        return;
    const std::string code = language_code_from_choice(choice);
    if (!load_language_registry(m_settings.translation_provider).contains(code)) {
        show_log()->warn("Unsupported secondary translation language: {}", choice);
        return;
    }
    m_settings.secondary_language = code;
    mark_unsaved();
}

std::vector<std::string> ShowController::get_language_choices() const
{
    // The choices come from the registry of whichever provider is stored now, so they change after
    // refresh_translation_languages switches provider.
    return load_language_registry(m_settings.translation_provider).choices();
}

std::string ShowController::language_code_from_display(std::string_view choice)
{
    return language_code_from_choice(choice);
}

std::vector<std::string> ShowController::get_translation_provider_names() const
{
    return get_available_translation_providers();
}

// The provider is chosen in order: the trimmed argument, then the stored provider, then
// default_translation_provider. For example, "  " trims to empty and falls back to the stored
// name. The chosen provider, its codes, source and last error are stored even when the refresh
// reports an error, and the codes are returned.
std::vector<std::string> ShowController::refresh_translation_languages(std::string_view provider)
{
    std::string name(text::trim(provider));
    if (name.empty())
        name = m_settings.translation_provider;
    if (name.empty())
        name = default_translation_provider;
    const LanguageRegistry registry = refresh_supported_languages(name);
    std::vector<std::string> codes = registry.codes();
    m_settings.translation_provider = name;
    m_settings.available_languages = codes;
    m_settings.translation_language_source = registry.source;
    m_settings.translation_language_last_error = registry.last_error;
    bump_state();
    return codes;
}

nlohmann::ordered_json ShowController::get_translation_language_diagnostic() const
{
    const LanguageRegistry registry = load_language_registry(m_settings.translation_provider);
    nlohmann::ordered_json diagnostic = nlohmann::ordered_json::object();
    diagnostic["translation_provider"] = m_settings.translation_provider;
    diagnostic["available_language_count"] = registry.codes().size();
    diagnostic["language_source"] = registry.source;
    diagnostic["language_last_refresh"] = registry.last_refresh;
    // An error recorded by the last refresh wins; the registry's own last_error is shown only when
    // none was recorded.
    diagnostic["language_last_error"] = m_settings.translation_language_last_error.empty()
        ? registry.last_error
        : m_settings.translation_language_last_error;
    diagnostic["chars_sent_this_month"] = m_settings.translation_chars_sent_monthly;
    return diagnostic;
}

} // namespace vormelle
