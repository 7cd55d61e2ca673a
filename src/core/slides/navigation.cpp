/*
 * Decides which slides live next and previous step over: each slide's text is classified into a
 * role, the role is checked against the operator's switches, and find_navigation_index walks in
 * one direction until the caller's predicate keeps a slide.
 */
#include "core/slides/navigation.h"

#include "core/slides/slide_model.h"

namespace vormelle {

std::string role_for_slide(std::string_view text)
{
    switch (classify_slide_text(text)) {
    case SlideType::black:
        return "black";
    case SlideType::didascalie:
        return "stage";
    case SlideType::sound:
        return "sound";
    case SlideType::comment:
        return "comment";
    // Every other slide kind, plain text included, counts as "normal", which role_is_visible
    // always shows.
    default:
        return "normal";
    }
}

bool role_is_visible(std::string_view role, const RoleVisibility& visibility)
{
    if (role == "stage")
        return visibility.show_stage;
    if (role == "sound")
        return visibility.show_sound;
    if (role == "comment")
        return visibility.show_comments;
    if (role == "black")
        return visibility.show_black;
    return true;
}

bool is_skipped_in_live_navigation(
    std::string_view text, bool skip_hidden_comments, bool show_stage, bool show_sound, bool show_comments)
{
    if (!skip_hidden_comments)
        return false;
    const std::string role = role_for_slide(text);
    // Black slides are never skipped, even with skipping on, so a blackout stays reachable by next
    // and previous.
    if (role == "black")
        return false;
    return !role_is_visible(
        role, { .show_stage = show_stage, .show_sound = show_sound, .show_comments = show_comments });
}

std::optional<std::size_t> find_navigation_index(const std::function<std::string(std::size_t)>& slide_text,
    std::size_t count, long long start, long long step, const std::function<bool(const std::string&)>& should_skip)
{
    if (count == 0)
        return std::nullopt;
    const long long direction = step >= 0 ? 1 : -1;
    // Only the sign of step counts: start 3 with step -5 checks 2, 1, 0 in turn, and start -1 with
    // step 1 begins at index 0; a start at or past count with a positive step checks nothing.
    for (long long index = start + direction; index >= 0 && index < static_cast<long long>(count); index += direction) {
        const auto position = static_cast<std::size_t>(index);
        if (!should_skip(slide_text(position)))
            return position;
    }
    return std::nullopt;
}

} // namespace vormelle
