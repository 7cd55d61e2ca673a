// Text-fit preflight and auto-fit on the controller: the layout the show is projected with, the slides as the check
// reads them, and Live Lock, undo and the re-send around an auto-fit (the check and the fit are PreflightRunner's).
#include "show/show_controller.h"

#include "core/app/log_modules.h"
#include "core/projection/output_size.h"

#include <algorithm>

namespace vormelle {

preflight::FitLayout ShowController::preflight_layout() const
{
    // Without a placed frame, the one the projection shows on the output the show is prepared for (the movable
    // window lays its picture out at that size too).
    return preflight::fit_layout(m_settings.look);
}

FitSlides ShowController::fit_slides()
{
    FitSlides slides;
    slides.count = static_cast<int>(slide_count());
    slides.projected_text = [this](int index) { return projection_text_for_index(index); };
    slides.stable_id = [this](int index) { return get_slide_id(index); };
    slides.effective_size = [this](int index) { return get_effective_font_size(index); };
    slides.font_offset = [this](int index) { return get_slide_font_size_offset(index); };
    slides.set_font_offset = [this](int index, int offset) { m_show.set_font_offset(index, offset); };
    return slides;
}

preflight::PreflightReport ShowController::run_preflight_check()
{
    const preflight::PreflightReport report = m_preflight.check(fit_slides(), preflight_layout());
    bump_state();
    return report;
}

std::vector<preflight::AutoFitChange> ShowController::auto_fit_preflight_issues(
    const std::vector<preflight::PreflightIssue>& issues, int min_effective_size, int max_steps_per_slide)
{
    if (!require("Auto-fit overflowing slides", LiveAction::output_settings))
        return {};
    std::vector<int> targets = preflight::issue_indexes(issues);
    if (targets.empty()) {
        const auto base = m_preflight.last_report();
        targets = preflight::issue_indexes(base ? base->issues : run_preflight_check().issues);
    }
    if (targets.empty()) {
        m_preflight.clear_autofit_changes();
        return {};
    }

    save_state();
    const std::vector<preflight::AutoFitChange> changes
        = m_preflight.auto_fit(targets, fit_slides(), preflight_layout(), min_effective_size, max_steps_per_slide);
    run_preflight_check();
    safe_send_current();
    mark_unsaved();
    preflight_log()->info("Auto-fit applied to {} slide(s)", changes.size());
    return changes;
}

} // namespace vormelle
