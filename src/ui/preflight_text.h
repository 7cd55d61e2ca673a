#pragma once

#include "core/preflight/preflight.h"

#include <cstddef>
#include <string>
#include <vector>

// The texts of the preflight questions, boxes and report window, as pure functions of the reports so that they are
// tested without a window.
namespace vormelle::ui {

// "Preflight OK. {checked} slides checked."
std::string preflight_ok_text(const preflight::PreflightReport& report);

// "{issues} issue(s) found over {checked} checked slides."
std::string preflight_count_line(const preflight::PreflightReport& report);

// The issue's problem labels joined by ", ", then ": " and its message.
std::string preflight_problem_text(const preflight::PreflightIssue& issue);

// The first 12 characters of a stable id.
std::string short_stable_id(const std::string& stable_id);

// One line per change, "Slide {n}: {old} -> {new} ({OK or the change's message})", for the first `shown`
// changes, then "... {rest} more" when there were more; "No impacted slide needed changes." without any change.
std::string autofit_summary_text(const std::vector<preflight::AutoFitChange>& changes, std::size_t shown = 18);

} // namespace vormelle::ui
