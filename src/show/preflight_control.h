#pragma once

#include "show/preflight_runner.h"

#include <vector>

namespace vormelle {

// The text-fit preflight and auto-fit of the open show, as the console's Live Lock question and the companion's
// "preflight" run them. The show controller implements it.
class PreflightControl {
public:
    virtual ~PreflightControl() = default;

    // Checks every slide as it would be projected (its projected text, effective size, the projection frame or the
    // default frame of the output the show is prepared for, and the style's layout numbers); keeps the report as
    // the last one and logs the outcome. Nothing is sent.
    virtual preflight::PreflightReport run_preflight_check() = 0;
    // Lowers the font offset of each target slide (the given issues' slides, else those of the last report or of a
    // new check) one point at a time until it fits, reaches `min_effective_size` or took `max_steps_per_slide`
    // steps; one undo step; checks the show again and re-sends. Refused by Live Lock ("Auto-fit overflowing
    // slides", projection settings): an empty list. Nothing to fit: an empty list, no undo step.
    virtual std::vector<preflight::AutoFitChange> auto_fit_preflight_issues(
        const std::vector<preflight::PreflightIssue>& issues = {}, int min_effective_size = 14,
        int max_steps_per_slide = 80)
        = 0;
    // The last report and auto-fit changes (any thread).
    virtual const PreflightRunner& preflight() const = 0;
};

} // namespace vormelle
