// State and bookkeeping of the show controller: wiring, change tracking, alignment of the per-slide lists, pins,
// comments, ids, translation statuses, per-slide font offsets and the projection warning.
#include "show/show_controller.h"

#include "core/app/logging.h"
#include "core/text/text.h"
#include "translation/language_registry.h"

#include <algorithm>
#include <exception>

namespace vormelle {

namespace {

    constexpr auto logger = module_log<"show_control">;

    bool in_show(long long idx, std::size_t count) { return idx >= 0 && static_cast<unsigned long long>(idx) < count; }

} // namespace

ShowController::ShowController(std::shared_ptr<Dispatcher> dispatcher)
    : m_dispatcher(dispatcher ? std::move(dispatcher) : std::make_shared<InlineDispatcher>())
{
    const LanguageRegistry registry = load_language_registry(m_settings.translation_provider);
    m_settings.available_languages = registry.codes();
}

// The listener's actions run on the controller: it stops before anything of the controller goes.
ShowController::~ShowController() { stop_listener(); }

void ShowController::set_output(std::shared_ptr<ShowOutput> output) { m_output = std::move(output); }

void ShowController::set_slide_splitter(SlideSplitter splitter) { m_splitter = std::move(splitter); }

void ShowController::send_current(SendMode mode)
{
    if (mode == SendMode::unless_held && output_state() != OutputState::normal)
        return;
    if (m_live_attached)
        project_current();
    if (m_output)
        m_output->send_current(*this);
}

void ShowController::safe_send_current()
{
    try {
        send_current();
    } catch (const std::exception& error) {
        logger()->error("send_current failed: {}", error.what());
    } catch (...) {
        logger()->error("send_current failed: unknown error");
    }
}

std::string ShowController::subtitle(long long idx) const
{
    return in_show(idx, m_subtitles.size()) ? m_subtitles[static_cast<std::size_t>(idx)] : std::string();
}

void ShowController::update_settings(const std::function<void(ShowSettings&)>& change, SettingsChange kind)
{
    if (change)
        change(m_settings);
    normalize_show_settings(m_settings);
    if (kind == SettingsChange::project)
        mark_unsaved();
    else
        bump_state();
}

void ShowController::bump_state() { m_state_version.fetch_add(1); }

std::uint64_t ShowController::get_state_version() const { return m_state_version.load(); }

void ShowController::mark_unsaved()
{
    m_unsaved = true;
    bump_state();
}

void ShowController::clear_unsaved()
{
    m_unsaved = false;
    bump_state();
}

bool ShowController::is_unsaved() const { return m_unsaved; }

void ShowController::ensure_lengths()
{
    const Guard guard = lock_slides();
    const std::size_t count = m_subtitles.size();
    m_comments.resize(count, std::string());
    if (m_slide_ids.size() > count)
        m_slide_ids.resize(count, std::string());
    while (m_slide_ids.size() < count)
        m_slide_ids.push_back(new_slide_id());
    m_status_1.resize(count, TranslationStatus::empty);
    m_status_2.resize(count, TranslationStatus::empty);
    m_font_offsets.resize(count, 0);
    m_translations.align_to_count(static_cast<long long>(count));
}

std::optional<std::size_t> ShowController::slide_at(std::optional<long long> idx) const
{
    const long long index = idx.value_or(static_cast<long long>(m_current_index));
    if (!in_show(index, m_subtitles.size()))
        return std::nullopt;
    return static_cast<std::size_t>(index);
}

std::size_t ShowController::clamped_current() const
{
    return m_subtitles.empty() ? 0 : std::min(m_current_index, m_subtitles.size() - 1);
}

// ----- Pins ---------------------------------------------------------------------------------------------------

bool ShowController::toggle_pin(std::optional<long long> idx)
{
    const auto index = slide_at(idx);
    if (!index)
        return false;
    bool pinned = false;
    {
        const std::scoped_lock lock(m_pins_lock);
        const int pin = static_cast<int>(*index);
        pinned = m_pins.erase(pin) == 0;
        if (pinned)
            m_pins.insert(pin);
    }
    bump_state();
    return pinned;
}

bool ShowController::is_pinned(std::optional<long long> idx) const
{
    const long long index = idx.value_or(static_cast<long long>(m_current_index));
    const std::scoped_lock lock(m_pins_lock);
    return std::any_of(m_pins.begin(), m_pins.end(), [index](int pin) { return pin == index; });
}

std::vector<int> ShowController::get_pins() const
{
    const std::scoped_lock lock(m_pins_lock);
    return { m_pins.begin(), m_pins.end() };
}

void ShowController::shift_pins_on_insert(long long position, long long count)
{
    const std::scoped_lock lock(m_pins_lock);
    std::set<int> shifted;
    for (const int pin : m_pins)
        shifted.insert(pin >= position ? static_cast<int>(std::min<long long>(pin + count, INT32_MAX)) : pin);
    m_pins = std::move(shifted);
}

void ShowController::shift_pins_on_delete(long long position)
{
    const std::scoped_lock lock(m_pins_lock);
    std::set<int> shifted;
    for (const int pin : m_pins) {
        if (pin == position)
            continue;
        shifted.insert(pin > position ? pin - 1 : pin);
    }
    m_pins = std::move(shifted);
}

// ----- Comments and ids ---------------------------------------------------------------------------------------

std::string ShowController::get_comment(long long idx) const
{
    return in_show(idx, m_comments.size()) && in_show(idx, m_subtitles.size())
        ? m_comments[static_cast<std::size_t>(idx)]
        : std::string();
}

void ShowController::set_comment(long long idx, std::string_view text)
{
    if (!require("Edit slide comment", LiveAction::modify_slide))
        return;
    if (!in_show(idx, m_subtitles.size()))
        return;
    {
        const Guard guard = lock_slides();
        ensure_lengths();
        m_comments.set(static_cast<std::size_t>(idx), text::trim(text));
    }
    mark_unsaved();
}

std::string ShowController::get_slide_id(std::optional<long long> idx) const
{
    const auto index = slide_at(idx);
    return index && *index < m_slide_ids.size() ? m_slide_ids[*index] : std::string();
}

void ShowController::ensure_project_identity()
{
    if (m_project.current_project_id.empty())
        m_project.current_project_id = new_slide_id();
    if (m_project.current_show_id.empty())
        m_project.current_show_id = m_project.current_project_id;
}

// ----- Translation statuses -----------------------------------------------------------------------------------

SharedList<TranslationStatus>& ShowController::statuses(TranslationSlot slot)
{
    return slot == TranslationSlot::secondary ? m_status_2 : m_status_1;
}

const SharedList<TranslationStatus>& ShowController::statuses(TranslationSlot slot) const
{
    return slot == TranslationSlot::secondary ? m_status_2 : m_status_1;
}

std::string ShowController::get_translation_status(long long idx, TranslationSlot slot) const
{
    const Guard guard = lock_slides();
    const auto& list = statuses(slot);
    if (!in_show(idx, m_subtitles.size()) || !in_show(idx, list.size()))
        return std::string(to_string(TranslationStatus::empty));
    return std::string(to_string(list[static_cast<std::size_t>(idx)]));
}

void ShowController::set_translation_status(long long idx, std::string_view status, TranslationSlot slot)
{
    set_translation_status(idx, translation_status_from_string(status).value_or(TranslationStatus::empty), slot);
}

void ShowController::set_translation_status(long long idx, TranslationStatus status, TranslationSlot slot)
{
    {
        const Guard guard = lock_slides();
        ensure_lengths();
        if (!in_show(idx, m_subtitles.size()))
            return;
        statuses(slot).set(static_cast<std::size_t>(idx), status);
    }
    mark_unsaved();
}

void ShowController::set_current_translation_status(TranslationSlot slot, TranslationStatus non_blank_status)
{
    if (m_subtitles.empty())
        return;
    const Guard guard = lock_slides();
    const long long index = static_cast<long long>(clamped_current());
    const std::string translation = slot == TranslationSlot::secondary ? m_translations.get_secondary_translation(index)
                                                                       : m_translations.get_translation(index);
    set_translation_status(index, status_for_text(translation, non_blank_status), slot);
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
    if (require("Unlock translation", LiveAction::modify_slide))
        set_current_translation_status(slot, TranslationStatus::edited);
}

TranslationStatus ShowController::status_for_text(std::string_view text, TranslationStatus fallback)
{
    return text::is_blank(text) ? TranslationStatus::empty : fallback;
}

TranslationStatus ShowController::merge_translation_status(
    TranslationStatus left, TranslationStatus right, std::string_view merged_translation)
{
    using enum TranslationStatus;
    if (text::is_blank(merged_translation))
        return empty;
    if (left == locked || right == locked)
        return locked;
    if (left == empty && right != empty)
        return right;
    if (right == empty && left != empty)
        return left;
    if (left == validated && right == validated)
        return validated;
    if (left == machine && right == machine)
        return machine;
    return edited;
}

// ----- Per-slide font size ------------------------------------------------------------------------------------

int ShowController::get_slide_font_size_offset(std::optional<long long> idx) const
{
    const auto index = slide_at(idx);
    return index && *index < m_font_offsets.size() ? m_font_offsets[*index] : 0;
}

int ShowController::get_effective_font_size(std::optional<long long> idx) const
{
    return std::clamp(m_settings.font_size + get_slide_font_size_offset(idx), show_ranges::font_size.minimum,
        show_ranges::font_size.maximum);
}

void ShowController::set_current_slide_offset(int offset)
{
    ensure_lengths();
    if (m_subtitles.empty())
        return;
    {
        const Guard guard = lock_slides();
        save_state();
        m_font_offsets.set(clamped_current(),
            std::clamp(
                offset, show_ranges::slide_font_size_offset.minimum, show_ranges::slide_font_size_offset.maximum));
    }
    safe_send_current();
    mark_unsaved();
}

void ShowController::adjust_current_slide_font_offset(long long delta)
{
    if (!require("Change current slide font size", LiveAction::output_settings))
        return;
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
    if (!require("Reset all slide font offsets", LiveAction::output_settings))
        return;
    ensure_lengths();
    if (m_subtitles.empty())
        return;
    {
        const Guard guard = lock_slides();
        save_state();
        // Zero only the offsets that are set, keeping the rest shared with the undo history.
        std::vector<std::size_t> offset_slides;
        m_font_offsets.for_each([&offset_slides](std::size_t index, int offset) {
            if (offset != 0)
                offset_slides.push_back(index);
        });
        for (const std::size_t index : offset_slides)
            m_font_offsets.set(index, 0);
    }
    safe_send_current();
    mark_unsaved();
}

// ----- Projection warning -------------------------------------------------------------------------------------

void ShowController::set_projection_warning(const nlohmann::json& warning)
{
    std::optional<nlohmann::json> next;
    if (warning.is_object()) {
        const auto visible = warning.find("visible");
        if (visible != warning.end() && visible->is_boolean() && visible->get<bool>())
            next = warning;
    }
    bool changed = false;
    {
        const std::scoped_lock lock(m_warning_lock);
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
    return m_projection_warning;
}

} // namespace vormelle
