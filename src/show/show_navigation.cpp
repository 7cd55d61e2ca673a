// Live navigation: next and previous step over the cue slides hidden from the upcoming list (never over black
// slides); first, last and goto go exactly where they are told. None of them is refused by Live Lock.
#include "show/show_controller.h"

#include "core/app/log_modules.h"

#include "core/slides/navigation.h"

#include <algorithm>

namespace vormelle {

bool ShowController::is_skipped_in_live_navigation(std::string_view text) const
{
    return vormelle::is_skipped_in_live_navigation(text, m_settings.upcoming_skip_hidden_comments,
        m_settings.upcoming_show_stage_directions, m_settings.upcoming_show_sound_cues,
        m_settings.upcoming_show_other_comments);
}

std::optional<std::size_t> ShowController::find_live_navigation_index(std::size_t start, int step) const
{
    const SlideRecords slides = m_show.records();
    return find_navigation_index([&slides](std::size_t index) { return slides[index].text; }, slides.size(),
        static_cast<long long>(start), step,
        [this](const std::string& text) { return is_skipped_in_live_navigation(text); });
}

void ShowController::make_current(std::size_t index)
{
    m_show.set_current_index(static_cast<long long>(index));
    // The show's log says what the audience saw and when: the first thing to read after a show that went wrong.
    show_log()->info("Live slide {} / {}", index + 1, slide_count());
    safe_send_current();
    bump_state();
}

void ShowController::next_subtitle()
{
    if (empty())
        return;
    if (const auto next = find_live_navigation_index(current_index(), +1))
        make_current(*next);
}

void ShowController::previous_subtitle()
{
    if (empty())
        return;
    if (const auto previous = find_live_navigation_index(current_index(), -1))
        make_current(*previous);
}

void ShowController::goto_first()
{
    if (!empty())
        make_current(0);
}

void ShowController::goto_last()
{
    if (!empty())
        make_current(slide_count() - 1);
}

void ShowController::goto_index(long long idx)
{
    if (empty())
        return;
    make_current(static_cast<std::size_t>(std::clamp<long long>(idx, 0, static_cast<long long>(slide_count()) - 1)));
}

} // namespace vormelle
