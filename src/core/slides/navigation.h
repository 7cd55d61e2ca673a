#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which slides live navigation steps on: cue slides the operator hides from the upcoming list are stepped over by
// next and previous, black slides never are.
namespace vormelle {

// "black", "stage", "sound", "comment" or "normal", from the slide's kind.
std::string role_for_slide(std::string_view text);

struct RoleVisibility {
    bool show_stage = true;
    bool show_sound = true;
    bool show_comments = true;
    bool show_black = true;
};

// "stage", "sound", "comment" and "black" follow their switch; every other role is visible.
bool role_is_visible(std::string_view role, const RoleVisibility& visibility = {});

// False when skipping is off and for black slides; true for a cue or comment whose switch is off.
bool is_skipped_in_live_navigation(
    std::string_view text, bool skip_hidden_comments, bool show_stage, bool show_sound, bool show_comments);

// From start + step (step +1 when zero or positive, else -1), the first index in that direction whose text is not
// skipped; absent for an empty list or when the walk leaves it.
std::optional<std::size_t> find_navigation_index(const std::function<std::string(std::size_t)>& slide_text,
    std::size_t count, long long start, long long step, const std::function<bool(const std::string&)>& should_skip);

} // namespace vormelle
