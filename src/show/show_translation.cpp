// Machine translation jobs of the show controller: starting a job, its worker (by blocks or slide by slide), the
// protected names, the write rule, the character estimate and counter, and the target languages.
#include "show/show_controller.h"

#include "core/app/log_modules.h"
#include "core/slides/slide_model.h"
#include "core/text/ignorable.h"
#include "core/text/text.h"
#include "translation/language_registry.h"
#include "translation/protected_terms.h"
#include "translation/translation_blocks.h"

#include <pthread.h>

#include <algorithm>
#include <exception>

namespace vormelle {

namespace {

    constexpr std::chrono::milliseconds kPauseAfterWrite { 30 };
    constexpr const char* kErrorText = "(erreur)";

    // The names and log lines of each job.
    struct JobTexts {
        const char* action;
        const char* thread;
        const char* log_name;
        const char* failure; // the slide failure line's subject: "<failure> failed for slide <n>"
    };

    const JobTexts& texts_of(TranslationJobKind kind)
    {
        static const JobTexts automatic { "Automatic translation", "AutoTranslation", "Auto-translation",
            "Translation" };
        static const JobTexts missing { "Translate missing 1", "TranslateMissing", "Translate-missing", "Translation" };
        static const JobTexts secondary { "Translate missing 2", "TranslateMissingSecondary",
            "Translate-missing-secondary", "Secondary translation" };
        switch (kind) {
        case TranslationJobKind::automatic:
            return automatic;
        case TranslationJobKind::missing_primary:
            return missing;
        case TranslationJobKind::missing_secondary:
            break;
        }
        return secondary;
    }

    TranslationSlot slot_of(TranslationJobKind kind)
    {
        return kind == TranslationJobKind::missing_secondary ? TranslationSlot::secondary : TranslationSlot::primary;
    }

    bool protects_translation(TranslationStatus status)
    {
        return status == TranslationStatus::locked || status == TranslationStatus::validated;
    }

    // Black slides, cues of every kind and ignorable texts are never sent.
    bool never_translated(std::string_view text)
    {
        const std::string trimmed = text::trim(text);
        return is_black_slide(trimmed) || is_comment_slide(trimmed) || is_ignorable(trimmed);
    }

} // namespace

// Everything a worker needs, copied on the console thread when the job starts, so the worker reads no setting the
// console may be changing meanwhile.
struct ShowController::TranslationJob {
    TranslationJobKind kind = TranslationJobKind::automatic;
    TranslationSlot slot = TranslationSlot::primary;
    std::string source;
    std::string target;
    std::set<std::string> terms;
    long long estimate = 0;
    TranslationClientFactory factory;
    TranslationProgressHook progress;
};

void ShowController::auto_translate_and_refresh() { start_translation_job(TranslationJobKind::automatic); }

void ShowController::refresh_missing_translations() { start_translation_job(TranslationJobKind::missing_primary); }

void ShowController::refresh_missing_secondary_translations()
{
    start_translation_job(TranslationJobKind::missing_secondary);
}

void ShowController::cancel_translation()
{
    m_translation_cancelled = true;
    {
        // Taken so a worker between its check and its wait cannot miss the wake-up.
        const std::lock_guard pause(m_translation_pause_lock);
    }
    m_translation_pause.notify_all();
    bump_state();
}

void ShowController::wait_for_translation()
{
    std::thread finished;
    {
        const std::lock_guard guard(m_translation_thread_lock);
        finished = std::move(m_translate_thread);
    }
    if (finished.joinable())
        finished.join();
}

void ShowController::set_translation_client_factory(TranslationClientFactory factory)
{
    m_translation_client_factory = std::move(factory);
}

void ShowController::set_translation_progress_hook(TranslationProgressHook hook)
{
    m_translation_progress_hook = std::move(hook);
}

void ShowController::start_translation_job(TranslationJobKind kind)
{
    const JobTexts& texts = texts_of(kind);
    if (!require(texts.action, LiveAction::translation))
        return;
    const std::size_t slides = slide_count();
    if (m_translating || slides == 0) {
        show_log()->info("{} skipped: active={} slides={}", texts.log_name, m_translating ? "True" : "False", slides);
        return;
    }
    // The previous worker has cleared its flag and is about to end; its thread is collected before a new one.
    wait_for_translation();

    auto job = std::make_shared<TranslationJob>();
    job->kind = kind;
    job->slot = slot_of(kind);
    job->source = m_settings.original_language;
    job->target
        = job->slot == TranslationSlot::secondary ? m_settings.secondary_language : m_settings.selected_language;
    job->terms = m_protected_terms;
    job->factory = m_translation_client_factory;
    job->progress = m_translation_progress_hook;

    m_translation_cancelled = false;
    m_translation_done = 0;
    m_translation_total = slides;
    m_translating = true;
    job->estimate = estimate_translation_job(kind);
    bump_state();
    show_log()->info("{} started: {} slides, target={}", texts.log_name, slides, job->target);

    const std::lock_guard guard(m_translation_thread_lock);
    m_translate_thread = std::thread([this, job] {
        pthread_setname_np(pthread_self(), std::string(texts_of(job->kind).thread).substr(0, 15).c_str());
        run_translation_job(*job);
    });
}

void ShowController::run_translation_job(const TranslationJob& job)
{
    const JobTexts& texts = texts_of(job.kind);
    std::unique_ptr<TranslationClient> client;
    try {
        if (!job.factory)
            throw TranslationError("no translation service is attached to this program");
        client = job.factory(job.source, job.target);
        if (!client)
            throw TranslationError("the translation service gave no client");
        // A cancel (the operator's, or the console closing) also ends the request in flight.
        client->set_abort_flag(&m_translation_cancelled);
    } catch (const std::exception& failure) {
        show_log()->error("{}: could not start the translation client: {}", texts.log_name, failure.what());
        m_translating = false;
        bump_state();
        return;
    }

    try {
        if (job.kind == TranslationJobKind::automatic)
            run_automatic_translation(job, *client);
        else
            run_missing_translation(job, *client);
    } catch (const std::exception& failure) {
        // A background loop logs and ends; the slides written so far stay.
        show_log()->error("{} stopped: {}", texts.log_name, failure.what());
    }

    const bool counted = !m_translation_cancelled;
    const long long estimate = job.estimate;
    const TranslationSlot slot = job.slot;
    // The counter and the settings the re-send reads belong to the console thread.
    dispatcher().post([this, counted, estimate, slot] {
        if (counted)
            m_settings.translation_chars_sent_monthly += estimate;
        const bool on_screen = slot == TranslationSlot::secondary
            ? (m_settings.projection_mode == "translation_secondary"
                || m_settings.projection_mode == "original_translation_secondary")
            : m_settings.show_translation;
        if (on_screen)
            safe_send_current();
        bump_state();
    });
    show_log()->info("{} finished", texts.log_name);
    m_translating = false;
    bump_state();
}

void ShowController::run_automatic_translation(const TranslationJob& job, TranslationClient& client)
{
    std::vector<std::string> slide_texts;
    m_show.records().for_each([&](std::size_t, const SlideRecord& slide) { slide_texts.push_back(slide.text); });
    const auto write = [&](std::size_t index, const std::string& snapshot, const std::string& text) {
        if (write_machine_translation(job, index, snapshot, text))
            pause_after_write();
    };

    for (const std::vector<std::size_t>& block : translation_blocks(slide_texts)) {
        if (m_translation_cancelled)
            return;
        m_translation_done = block.empty() ? m_translation_done.load() : block.back() + 1;
        bump_state();
        const bool all_translated = std::all_of(block.begin(), block.end(),
            [&](std::size_t index) { return !text::is_blank(m_show.translation(static_cast<long long>(index))); });
        if (all_translated)
            continue;

        std::vector<std::string> snapshots;
        for (const std::size_t index : block)
            snapshots.push_back(m_show.text(static_cast<long long>(index)));
        std::optional<std::string> answer;
        try {
            answer = translate_preserving_terms(job, client, join_block_request(snapshots));
        } catch (const std::exception& failure) {
            std::string indexes;
            for (const std::size_t index : block)
                indexes += (indexes.empty() ? "" : ", ") + std::to_string(index);
            show_log()->warn("Block translation failed for slides [{}]: {}", indexes, failure.what());
        }

        const std::vector<std::string> parts = answer ? cut_block_answer(*answer) : std::vector<std::string> {};
        if (parts.size() == block.size()) {
            for (std::size_t position = 0; position < block.size(); ++position) {
                if (m_translation_cancelled)
                    return;
                write(block[position], snapshots[position], text::trim(parts[position]));
            }
            continue;
        }
        for (std::size_t position = 0; position < block.size(); ++position) {
            if (m_translation_cancelled)
                return;
            const std::string source = text::trim(snapshots[position]);
            std::string result;
            try {
                result = translate_preserving_terms(job, client, source);
            } catch (const std::exception& failure) {
                show_log()->warn("Translation failed for slide {}: {}", block[position] + 1, failure.what());
                result = kErrorText;
            }
            write(block[position], snapshots[position], result);
        }
    }
}

void ShowController::run_missing_translation(const TranslationJob& job, TranslationClient& client)
{
    const JobTexts& texts = texts_of(job.kind);
    for (std::size_t index = 0; index < slide_count(); ++index) {
        const auto position = static_cast<long long>(index);
        const std::string snapshot = m_show.text(position);
        if (m_translation_cancelled)
            return;
        m_translation_done = index + 1;
        if (!text::is_blank(m_show.translation(position, job.slot))
            || !can_write_machine_translation(index, snapshot, job.slot) || never_translated(snapshot))
            continue;
        std::string result;
        try {
            result = translate_preserving_terms(job, client, snapshot);
        } catch (const std::exception& failure) {
            show_log()->warn("{} failed for slide {}: {}", texts.failure, index + 1, failure.what());
            result = kErrorText;
        }
        if (write_machine_translation(job, index, snapshot, result))
            pause_after_write();
    }
}

std::string ShowController::translate_preserving_terms(
    const TranslationJob& job, TranslationClient& client, std::string_view text)
{
    const ProtectedText protection = protect_terms_for_translation(text, job.terms);
    if (text::is_blank(protection.text))
        return {};
    return restore_protected_terms(client.translate(protection.text), protection);
}

bool ShowController::can_write_machine_translation(
    std::size_t index, std::string_view snapshot, TranslationSlot slot) const
{
    const Guard guard = lock_slides();
    if (m_translation_cancelled || index >= m_show.size())
        return false;
    const auto position = static_cast<long long>(index);
    return m_show.text(position) == snapshot && !protects_translation(m_show.status(position, slot));
}

bool ShowController::write_machine_translation(
    const TranslationJob& job, std::size_t index, std::string_view snapshot, const std::string& text)
{
    {
        // The rule and the write under one hold of the lock: an edit cannot slip in between them.
        const Guard guard = lock_slides();
        if (!can_write_machine_translation(index, snapshot, job.slot))
            return false;
        const auto position = static_cast<long long>(index);
        m_show.set_translation(position, job.slot, text);
        m_show.set_status(
            position, job.slot, text::is_blank(text) ? TranslationStatus::empty : TranslationStatus::machine);
    }
    mark_unsaved();
    if (job.progress)
        job.progress({ job.kind, index, job.slot, text });
    return true;
}

void ShowController::pause_after_write()
{
    std::unique_lock pause(m_translation_pause_lock);
    m_translation_pause.wait_for(pause, kPauseAfterWrite, [this] { return m_translation_cancelled.load(); });
}

// ----- Estimate, switch, languages, diagnostics ------------------------------------------------------------------

long long ShowController::estimate_translation_characters(const std::optional<std::vector<std::size_t>>& indexes) const
{
    const SlideRecords slides = m_show.records();
    long long characters = 0;
    const auto count = [&](std::size_t index) {
        if (index < slides.size() && slide_requires_translation(slides[index].text))
            characters += static_cast<long long>(text::length(slides[index].text));
    };
    if (indexes) {
        for (const std::size_t index : *indexes)
            count(index);
    } else {
        for (std::size_t index = 0; index < slides.size(); ++index)
            count(index);
    }
    return characters;
}

long long ShowController::estimate_translation_job(TranslationJobKind kind) const
{
    if (kind == TranslationJobKind::automatic)
        return estimate_translation_characters();
    const TranslationSlot slot = slot_of(kind);
    std::vector<std::size_t> missing;
    m_show.records().for_each([&](std::size_t index, const SlideRecord& slide) {
        if (text::is_blank(slide.translation(slot)) && !protects_translation(slide.status(slot)))
            missing.push_back(index);
    });
    return estimate_translation_characters(missing);
}

void ShowController::set_auto_translate_enabled(bool enabled)
{
    if (!require("Change automatic translation setting", LiveAction::translation))
        return;
    m_settings.auto_translate_enabled = enabled;
    mark_unsaved();
}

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
    diagnostic["language_last_error"] = m_settings.translation_language_last_error.empty()
        ? registry.last_error
        : m_settings.translation_language_last_error;
    diagnostic["chars_sent_this_month"] = m_settings.translation_chars_sent_monthly;
    return diagnostic;
}

} // namespace vormelle
