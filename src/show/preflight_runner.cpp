// The text-fit preflight and auto-fit over the slides a FitSlides reads, and their last results.
#include "show/preflight_runner.h"

#include "core/app/log_modules.h"

#include <utility>

namespace vormelle {

namespace {

    // An empty result means the slide fits; an issue means it does not.
    std::optional<preflight::PreflightIssue> check_slide(
        const FitSlides& slides, int index, const preflight::FitLayout& fit)
    {
        return preflight::check_text_fit(
            slides.projected_text(index), slides.stable_id(index), index, slides.effective_size(index), fit);
    }

} // namespace

preflight::PreflightReport PreflightRunner::check(const FitSlides& slides, const preflight::FitLayout& fit)
{
    const preflight::PreflightReport report = preflight::check_project_fit(
        slides.count, slides.projected_text, slides.stable_id, slides.effective_size, fit);
    if (report.ok())
        preflight_log()->info("Preflight check OK: {} slides checked", report.checked_slides);
    else
        preflight_log()->warn(
            "Preflight check found {} issue(s) over {} slides", report.issue_count(), report.checked_slides);
    // The lock is taken only to store, so the check itself runs unlocked and other threads read
    // the previous report until then.
    const std::scoped_lock lock(m_lock);
    m_last_report = report;
    return report;
}

std::vector<preflight::AutoFitChange> PreflightRunner::auto_fit(const std::vector<int>& targets,
    const FitSlides& slides, const preflight::FitLayout& fit, int min_effective_size, int max_steps_per_slide)
{
    std::vector<preflight::AutoFitChange> changes;
    for (const int target : targets) {
        // Out-of-range targets get no change entry; a repeated target is fitted again, starting
        // from where the first pass left it.
        if (target < 0 || target >= slides.count)
            continue;
        preflight::AutoFitChange change;
        change.slide_index = target;
        change.stable_id = slides.stable_id(target);
        change.old_offset = slides.font_offset(target);
        change.old_effective_size = slides.effective_size(target);
        std::string remembered;
        // Example: effective size 20 and minimum 14 allow at most six decrements when each lowers
        // the size by one; the loop also stops as soon as the slide fits.
        for (int step = 0; slides.effective_size(target) > min_effective_size && step < max_steps_per_slide; ++step) {
            const auto issue = check_slide(slides, target, fit);
            if (!issue)
                break;
            // Kept so that a final issue with an empty message can report the last message seen.
            remembered = issue->message;
            slides.set_font_offset(target, slides.font_offset(target) - 1);
        }
        // Checked again because the last decrement in the loop was never checked.
        const auto remaining = check_slide(slides, target, fit);
        change.new_offset = slides.font_offset(target);
        change.new_effective_size = slides.effective_size(target);
        change.solved = !remaining;
        if (remaining)
            change.message = remaining->message.empty() ? remembered : remaining->message;
        changes.push_back(std::move(change));
    }
    // Stored even when empty, replacing the previous changes.
    const std::scoped_lock lock(m_lock);
    m_last_autofit_changes = changes;
    return changes;
}

std::optional<preflight::PreflightReport> PreflightRunner::last_report() const
{
    const std::scoped_lock lock(m_lock);
    return m_last_report;
}

std::vector<preflight::AutoFitChange> PreflightRunner::last_autofit_changes() const
{
    const std::scoped_lock lock(m_lock);
    return m_last_autofit_changes;
}

void PreflightRunner::clear_autofit_changes()
{
    const std::scoped_lock lock(m_lock);
    m_last_autofit_changes.clear();
}

void PreflightRunner::clear()
{
    const std::scoped_lock lock(m_lock);
    m_last_report.reset();
    m_last_autofit_changes.clear();
}

} // namespace vormelle
