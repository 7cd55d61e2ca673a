/*
 * Builds the plain strings of the preflight and auto-fit messages from report data, with no
 * toolkit types involved.
 */
#include "ui/preflight_text.h"

#include "core/text/text.h"

namespace vormelle::ui {

std::string preflight_ok_text(const preflight::PreflightReport& report)
{
    return "Preflight OK. " + std::to_string(report.checked_slides) + " slides checked.";
}

std::string preflight_count_line(const preflight::PreflightReport& report)
{
    return std::to_string(report.issue_count()) + " issue(s) found over " + std::to_string(report.checked_slides)
        + " checked slides.";
}

std::string preflight_problem_text(const preflight::PreflightIssue& issue)
{
    // Example: labels "A" and "B" with message "m" give "A, B: m".
    return text::join(issue.problem_labels(), ", ") + ": " + issue.message;
}

std::string short_stable_id(const std::string& stable_id) { return text::slice(stable_id, 0, 12); }

std::string autofit_summary_text(const std::vector<preflight::AutoFitChange>& changes, std::size_t shown)
{
    if (changes.empty())
        return "No impacted slide needed changes.";
    std::vector<std::string> lines;
    // Stops at whichever comes first, the end of the changes or `shown`.
    for (std::size_t i = 0; i < changes.size() && i < shown; ++i) {
        const preflight::AutoFitChange& change = changes[i];
        lines.push_back("Slide " + std::to_string(change.slide_number()) + ": "
            + std::to_string(change.old_effective_size) + " -> " + std::to_string(change.new_effective_size) + " ("
            + (change.solved ? std::string("OK") : change.message) + ")");
    }
    // Example: 25 changes with shown 18 give 18 lines, then "... 7 more"; the empty check above
    // keeps this line from appearing alone.
    if (changes.size() > shown)
        lines.push_back("... " + std::to_string(changes.size() - shown) + " more");
    return text::join(lines, "\n");
}

} // namespace vormelle::ui
