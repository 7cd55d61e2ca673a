#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vormelle {
class ShowController;
}

namespace vormelle::ui {

// One tagged run of the upcoming list; the tag names the run's colour and font ("up_idx", "up_normal", "up_stage",
// "up_sound", "up_black", "up_comment", "up_flags").
struct UpcomingRun {
    std::string text;
    std::string tag;
    friend bool operator==(const UpcomingRun&, const UpcomingRun&) = default;
};

// The slides after `current` that the upcoming options show, at most the upcoming count of them, each as number,
// preview and flags on one line; "End of project" when none is shown; nothing for an empty show. Live navigation's
// skipping plays no part: the operator sees every cue the options keep.
std::vector<UpcomingRun> upcoming_runs(const ShowController& controller, std::size_t current);

} // namespace vormelle::ui
