// State and bookkeeping of the show controller: wiring, settings, pins, comments, ids, translation statuses,
// per-slide font offsets and the projection warning.
#include "show/show_controller.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"
#include "translation/language_registry.h"

#include <algorithm>
#include <exception>

namespace vormelle {

// A null dispatcher is replaced by an InlineDispatcher, so m_dispatcher is never null once the
// controller exists.
ShowController::ShowController(std::shared_ptr<Dispatcher> dispatcher)
    : m_dispatcher(dispatcher ? std::move(dispatcher) : std::make_shared<InlineDispatcher>())
{
    // The registry is loaded for the provider named in the freshly default-constructed settings,
    // so available_languages starts as that provider's codes until settings are read or changed.
    const LanguageRegistry registry = load_language_registry(m_settings.translation_provider);
    m_settings.available_languages = registry.codes();
}

// The listener's actions run on the controller: it stops before anything of the controller goes.
ShowController::~ShowController()
{
    // The worker writes into this controller: it ends before anything here goes.
    m_translation.cancel();
    // Waiting after the cancel request keeps the destructor from going on while the worker still
    // runs; the listener is stopped only after that.
    m_translation.wait();
    stop_listener();
}

void ShowController::set_output(std::shared_ptr<ShowOutput> output) { m_output = std::move(output); }

void ShowController::set_slide_splitter(SlideSplitter splitter) { m_splitter = std::move(splitter); }

void ShowController::send_current(SendMode mode)
{
    // With unless_held, nothing is sent while the output is held or in any other state than
    // normal; the default mode sends regardless.
    if (mode == SendMode::unless_held && output_state() != OutputState::normal)
        return;
    // The live window is drawn first, then the separate output (if one is set) gets the same
    // current slide.
    if (m_live_attached)
        project_current();
    if (m_output)
        m_output->send_current(*this);
}

// Every exception from sending is logged and swallowed, so callers that already changed slides or
// settings still go on to mark the show unsaved.
void ShowController::safe_send_current()
{
    try {
        send_current();
    } catch (const std::exception& error) {
        show_log()->error("send_current failed: {}", error.what());
    } catch (...) {
        show_log()->error("send_current failed: unknown error");
    }
}

// An empty change is allowed: normalisation still runs, so this also re-applies ranges and
// invariants to the current settings.
void ShowController::update_settings(const std::function<void(ShowSettings&)>& change, SettingsChange kind)
{
    if (change)
        change(m_settings);
    normalize_show_settings(m_settings);
    // A project change marks the show unsaved; a display-only change only bumps the state.
    if (kind == SettingsChange::project)
        mark_unsaved();
    else
        bump_state();
}

// ----- Pins ---------------------------------------------------------------------------------------------------

bool ShowController::toggle_pin(std::optional<long long> idx)
{
    // slide_at resolves the optional index to an existing slide; with no such slide nothing is
    // toggled and false is returned.
    const auto index = m_show.slide_at(idx);
    if (!index)
        return false;
    // A failed toggle reads as "not pinned". Pins bump the state but do not mark the project
    // unsaved.
    const bool pinned = m_show.toggle_pin(static_cast<long long>(*index)).value_or(false);
    bump_state();
    return pinned;
}

bool ShowController::is_pinned(std::optional<long long> idx) const
{
    // Without an index this asks about the current slide, taken straight from current_index rather
    // than through slide_at.
    return m_show.pinned(idx.value_or(static_cast<long long>(m_show.current_index())));
}

// ----- Comments and ids ---------------------------------------------------------------------------------------

std::string ShowController::get_comment(long long idx) const { return m_show.comment(idx); }

void ShowController::set_comment(long long idx, std::string_view text)
{
    // When require refuses the action, the comment is left unchanged.
    if (!require("Edit slide comment", LiveAction::modify_slide))
        return;
    // The text is trimmed before storing, and the show is marked unsaved only when set_comment
    // reports a change.
    if (m_show.set_comment(idx, text::trim(text)))
        mark_unsaved();
}

std::string ShowController::get_slide_id(std::optional<long long> idx) const
{
    const auto index = m_show.slide_at(idx);
    // No matching slide yields an empty id.
    return index ? m_show.id(static_cast<long long>(*index)) : std::string();
}

// ----- Translation statuses -----------------------------------------------------------------------------------

std::string ShowController::get_translation_status(long long idx, TranslationSlot slot) const
{
    return std::string(to_string(m_show.status(idx, slot)));
}

void ShowController::set_translation_status(long long idx, std::string_view status, TranslationSlot slot)
{
    // An unrecognised status name is stored as "empty" rather than rejected.
    set_translation_status(idx, translation_status_from_string(status).value_or(TranslationStatus::empty), slot);
}

void ShowController::set_translation_status(long long idx, TranslationStatus status, TranslationSlot slot)
{
    // Setting the status a slide already has leaves the show saved.
    if (m_show.set_status(idx, slot, status))
        mark_unsaved();
}

void ShowController::set_current_translation_status(TranslationSlot slot, TranslationStatus non_blank_status)
{
    // The slide lock is held across reading the current index and its translation, so both refer
    // to the same slide.
    const Guard guard = lock_slides();
    if (m_show.empty())
        return;
    const auto index = static_cast<long long>(m_show.current_index());
    // status_for_text picks the status from the slot's current translation text, with
    // non_blank_status as the caller's choice for that text.
    set_translation_status(index, status_for_text(m_show.translation(index, slot), non_blank_status), slot);
}

void ShowController::validate_current_translation(TranslationSlot slot)
{
    if (require("Validate translation", LiveAction::modify_slide))
        set_current_translation_status(slot, TranslationStatus::validated);
}

void ShowController::lock_current_translation(TranslationSlot slot)
{
    if (require("Lock translation", LiveAction::modify_slide))
        set_current_translation_status(slot, TranslationStatus::locked);
}

void ShowController::unlock_current_translation(TranslationSlot slot)
{
    // Unlocking drops the slot to "edited", not back to its earlier status.
    if (require("Unlock translation", LiveAction::modify_slide))
        set_current_translation_status(slot, TranslationStatus::edited);
}

// ----- Per-slide font size ------------------------------------------------------------------------------------

int ShowController::get_slide_font_size_offset(std::optional<long long> idx) const
{
    const auto index = m_show.slide_at(idx);
    // A missing slide has offset 0, so its effective size is the global size.
    return index ? m_show.font_offset(static_cast<long long>(*index)) : 0;
}

int ShowController::get_effective_font_size(std::optional<long long> idx) const
{
    // The global size from the look plus this slide's offset, combined by effective_font_size.
    return effective_font_size(m_settings.look.font.effective_size, get_slide_font_size_offset(idx));
}

void ShowController::set_current_slide_offset(int offset)
{
    // The emptiness check runs before the lock is taken.
    if (m_show.empty())
        return;
    {
        const Guard guard = lock_slides();
        // save_state runs before the offset changes, inside the same lock.
        save_state();
        // An offset auto-fit took past the keys' range stays reachable: a step from it moves one pixel, not back
        // to the range's edge.
        const int current = get_slide_font_size_offset();
        m_show.set_font_offset(static_cast<long long>(m_show.current_index()),
            std::clamp(offset, std::min(show_ranges::slide_font_size_offset.minimum, current),
                std::max(show_ranges::slide_font_size_offset.maximum, current)));
    }
    // The inner block releases the slide lock before sending, so projection and marking unsaved
    // run without it.
    safe_send_current();
    mark_unsaved();
}

void ShowController::adjust_current_slide_font_offset(long long delta)
{
    if (!require("Change current slide font size", LiveAction::output_settings))
        return;
    // Both the delta and the sum are bounded to ±1000 in long long before the cast to int, so a
    // huge delta cannot overflow: current 3 with delta 5000 gives 1003, clamped to 1000, then to
    // the offset range.
    const long long wanted = static_cast<long long>(get_slide_font_size_offset()) + std::clamp(delta, -1000LL, 1000LL);
    set_current_slide_offset(static_cast<int>(std::clamp(wanted, -1000LL, 1000LL)));
}

void ShowController::reset_current_slide_font_offset()
{
    if (require("Reset current slide font size", LiveAction::output_settings))
        set_current_slide_offset(0);
}

void ShowController::reset_all_slide_font_offsets()
{
    // The require check comes first, so a refused action is refused even on an empty show.
    if (!require("Reset all slide font offsets", LiveAction::output_settings) || m_show.empty())
        return;
    {
        const Guard guard = lock_slides();
        save_state();
        // Every slide's offset is cleared under one lock and one saved state.
        m_show.reset_font_offsets();
    }
    safe_send_current();
    mark_unsaved();
}

// ----- Projection warning -------------------------------------------------------------------------------------

void ShowController::set_projection_warning(const nlohmann::json& warning)
{
    // Only an object with "visible" set to boolean true is kept; anything else, such as
    // {"visible": false} or a string, clears the warning.
    std::optional<nlohmann::json> next;
    if (warning.is_object()) {
        const auto visible = warning.find("visible");
        if (visible != warning.end() && visible->is_boolean() && visible->get<bool>())
            next = warning;
    }
    bool changed = false;
    {
        const std::scoped_lock lock(m_warning_lock);
        // The comparison and replacement happen under m_warning_lock; bump_state runs after it is
        // released and only when the warning really changed.
        changed = next != m_projection_warning;
        if (changed)
            m_projection_warning = std::move(next);
    }
    if (changed)
        bump_state();
}

std::optional<nlohmann::json> ShowController::get_projection_warning() const
{
    const std::scoped_lock lock(m_warning_lock);
    // The warning is returned as a copy taken under the lock.
    return m_projection_warning;
}

} // namespace vormelle
