#pragma once

#include "core/preflight/preflight.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vormelle {

// What the text-fit check reads of the show, and the one thing auto-fit changes: each slide's text as projected,
// its id, its effective font size and its font offset. Indexes are within the show.
struct FitSlides {
    int count = 0;
    std::function<std::string(int)> projected_text;
    std::function<std::string(int)> stable_id;
    std::function<int(int)> effective_size;
    std::function<int(int)> font_offset;
    std::function<void(int, int)> set_font_offset;
};

// The text-fit preflight and auto-fit, with their last results. The results are read from any thread (the console's
// report windows, the tool) and kept under a lock of their own; the check and the fit run on the show's thread.
class PreflightRunner {
public:
    // Checks every slide with `fit`; keeps the report as the last one and logs the outcome.
    preflight::PreflightReport check(const FitSlides& slides, const preflight::FitLayout& fit);
    // Lowers the font offset of each target slide one point at a time until it fits, reaches `min_effective_size`
    // or took `max_steps_per_slide` steps; targets outside the show are skipped. Keeps the changes as the last ones.
    std::vector<preflight::AutoFitChange> auto_fit(const std::vector<int>& targets, const FitSlides& slides,
        const preflight::FitLayout& fit, int min_effective_size, int max_steps_per_slide);

    std::optional<preflight::PreflightReport> last_report() const;
    std::vector<preflight::AutoFitChange> last_autofit_changes() const;
    // Forgets the last auto-fit changes (a fit with nothing to do).
    void clear_autofit_changes();
    // An import or a new project describes another show: its results go.
    void clear();

private:
    mutable std::mutex m_lock;
    std::optional<preflight::PreflightReport> m_last_report; // under m_lock
    std::vector<preflight::AutoFitChange> m_last_autofit_changes; // under m_lock
};

} // namespace vormelle
