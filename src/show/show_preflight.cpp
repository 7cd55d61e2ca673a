// Text-fit preflight and auto-fit on the controller: the show checked as it would be projected, and the failing
// slides' font offsets lowered until they fit.
#include "show/show_controller.h"

#include "core/app/log_modules.h"
#include "core/projection/output_size.h"

#include <algorithm>

namespace vormelle {

preflight::FitLayout ShowController::preflight_layout() const
{
    preflight::FitLayout fit;
    const auto& frame = m_settings.projection_frame_rect;
    // Without a placed frame, the one the projection shows on the output the show is prepared for (the movable
    // window lays its picture out at that size too).
    fit.frame
        = frame ? layout::Rect { frame->x, frame->y, frame->width, frame->height } : layout::default_output_frame();
    fit.frame.width = std::max(fit.frame.width, show_ranges::frame_min_width);
    fit.frame.height = std::max(fit.frame.height, show_ranges::frame_min_height);
    fit.max_lines = m_settings.max_lines;
    fit.language_gap_px = m_settings.language_gap_px;
    fit.line_spacing_px = m_settings.line_spacing_px;
    fit.text_margin_px = m_settings.text_margin_px;
    fit.scale_x = m_settings.font_scale_x;
    fit.scale_y = m_settings.font_scale_y;
    return fit;
}

std::optional<preflight::PreflightIssue> ShowController::check_slide_fit(
    std::size_t index, const preflight::FitLayout& fit) const
{
    const auto at = static_cast<long long>(index);
    return preflight::check_text_fit(
        projection_text_for_index(at), get_slide_id(at), static_cast<int>(index), get_effective_font_size(at), fit);
}

preflight::PreflightReport ShowController::run_preflight_check()
{
    const preflight::PreflightReport report = preflight::check_project_fit(
        static_cast<int>(slide_count()), [this](int index) { return projection_text_for_index(index); },
        [this](int index) { return get_slide_id(index); }, [this](int index) { return get_effective_font_size(index); },
        preflight_layout());
    if (report.ok())
        preflight_log()->info("Preflight check OK: {} slides checked", report.checked_slides);
    else
        preflight_log()->warn(
            "Preflight check found {} issue(s) over {} slides", report.issue_count(), report.checked_slides);
    {
        const std::scoped_lock lock(m_preflight_lock);
        m_last_preflight_report = report;
    }
    bump_state();
    return report;
}

std::optional<preflight::PreflightReport> ShowController::get_last_preflight_report() const
{
    const std::scoped_lock lock(m_preflight_lock);
    return m_last_preflight_report;
}

std::vector<preflight::AutoFitChange> ShowController::get_last_autofit_changes() const
{
    const std::scoped_lock lock(m_preflight_lock);
    return m_last_autofit_changes;
}

void ShowController::clear_preflight_results()
{
    const std::scoped_lock lock(m_preflight_lock);
    m_last_preflight_report.reset();
    m_last_autofit_changes.clear();
}

std::vector<preflight::AutoFitChange> ShowController::auto_fit_preflight_issues(
    const std::vector<preflight::PreflightIssue>& issues, int min_effective_size, int max_steps_per_slide)
{
    if (!require("Auto-fit overflowing slides", LiveAction::output_settings))
        return {};
    std::vector<int> targets = preflight::issue_indexes(issues);
    if (targets.empty()) {
        const auto base = get_last_preflight_report();
        targets = preflight::issue_indexes(base ? base->issues : run_preflight_check().issues);
    }
    if (targets.empty()) {
        const std::scoped_lock lock(m_preflight_lock);
        m_last_autofit_changes.clear();
        return {};
    }

    save_state();
    const preflight::FitLayout fit = preflight_layout();
    std::vector<preflight::AutoFitChange> changes;
    for (const int target : targets) {
        if (target < 0 || static_cast<std::size_t>(target) >= slide_count())
            continue;
        const auto index = static_cast<std::size_t>(target);
        const auto at = static_cast<long long>(index);
        preflight::AutoFitChange change;
        change.slide_index = target;
        change.stable_id = get_slide_id(at);
        change.old_offset = get_slide_font_size_offset(at);
        change.old_effective_size = get_effective_font_size(at);
        std::string remembered;
        for (int step = 0; get_effective_font_size(at) > min_effective_size && step < max_steps_per_slide; ++step) {
            const auto issue = check_slide_fit(index, fit);
            if (!issue)
                break;
            remembered = issue->message;
            m_show.set_font_offset(at, get_slide_font_size_offset(at) - 1);
        }
        const auto remaining = check_slide_fit(index, fit);
        change.new_offset = get_slide_font_size_offset(at);
        change.new_effective_size = get_effective_font_size(at);
        change.solved = !remaining;
        if (remaining)
            change.message = remaining->message.empty() ? remembered : remaining->message;
        changes.push_back(std::move(change));
    }
    {
        const std::scoped_lock lock(m_preflight_lock);
        m_last_autofit_changes = changes;
    }
    run_preflight_check();
    safe_send_current();
    mark_unsaved();
    preflight_log()->info("Auto-fit applied to {} slide(s)", changes.size());
    return changes;
}

} // namespace vormelle
