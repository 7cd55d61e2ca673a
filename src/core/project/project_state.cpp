/*
 * Converts the show's core between four shapes: the JSON map of ProjectState, the controller's
 * per-slide lists (all optional but the slide texts), the undo snapshot, and a vector of Slide
 * values. Every route that builds a ProjectState from lists, a snapshot or slides ends in
 * project_state_from_legacy, and so in normalize_project_state. Its result is therefore aligned to
 * the slide texts, while from_dict leaves the lists as read. The routes out, to a snapshot or to
 * slides, normalize a copy first, so callers may pass an unaligned state.
 */
#include "core/project/project_state.h"

#include "core/text/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

namespace vormelle {

namespace {

    using project_values::member;
    using project_values::text_list;
    using project_values::to_integer;
    using project_values::to_text;

    // Anything that is not an array gives an empty list. Each element that to_integer rejects is
    // skipped, as is one whose value lies outside int. For example, a converted value of
    // 3000000000 is skipped rather than narrowed, so the list can be shorter than the array.
    std::vector<int> integer_list(const nlohmann::json& value)
    {
        std::vector<int> result;
        if (!value.is_array())
            return result;
        for (const auto& element : value) {
            const auto number = to_integer(element);
            if (number && *number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max())
                result.push_back(static_cast<int>(*number));
        }
        return result;
    }

    // Cuts or pads with empty strings: 3 ids for 5 slides become 5 ids, the last two "".
    void align(std::vector<std::string>& list, std::size_t count) { list.resize(count); }

} // namespace

// ordered_json keeps insertion order, so the order of these assignments is the key order in saved
// project files.
nlohmann::ordered_json ProjectState::to_dict() const
{
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    result["subtitles"] = subtitles;
    result["slide_ids"] = slide_ids;
    result["translations"] = translations;
    result["secondary_translations"] = secondary_translations;
    result["translation_status_1"] = translation_status_1;
    result["translation_status_2"] = translation_status_2;
    result["comments"] = comments;
    result["slide_font_size_offsets"] = slide_font_size_offsets;
    result["index"] = index;
    result["pins"] = pins;
    result["projection_mode"] = projection_mode;
    result["metadata"] = metadata;
    return result;
}

// No list is aligned here; a file with 4 subtitles and 2 translations keeps both lengths until
// normalize_project_state runs.
ProjectState ProjectState::from_dict(const nlohmann::json& data)
{
    ProjectState state;
    state.subtitles = text_list(member(data, "subtitles"));
    state.slide_ids = text_list(member(data, "slide_ids"));
    state.translations = text_list(member(data, "translations"));
    state.secondary_translations = text_list(member(data, "secondary_translations"));
    state.translation_status_1 = text_list(member(data, "translation_status_1"));
    state.translation_status_2 = text_list(member(data, "translation_status_2"));
    state.comments = text_list(member(data, "comments"));
    state.slide_font_size_offsets = integer_list(member(data, "slide_font_size_offsets"));
    state.index = to_integer(member(data, "index")).value_or(0);
    state.pins = integer_list(member(data, "pins"));
    const std::string mode = to_text(member(data, "projection_mode"));
    state.projection_mode = mode.empty() ? "original" : mode;
    // Metadata that is not an object is ignored, leaving the default empty object.
    if (member(data, "metadata").is_object())
        state.metadata = member(data, "metadata");
    return state;
}

ProjectState normalize_project_state(ProjectState state)
{
    // The slide texts are the reference length; every other list follows them, never the reverse.
    const std::size_t count = state.subtitles.size();
    align(state.slide_ids, count);
    align(state.translations, count);
    align(state.secondary_translations, count);
    align(state.translation_status_1, count);
    align(state.translation_status_2, count);
    align(state.comments, count);
    state.slide_font_size_offsets.resize(count, 0);
    // The set drops duplicates and out-of-range pins and sorts the rest: pins {4, -1, 2, 2, 9}
    // with 5 slides give [2, 4].
    std::set<int> pins;
    for (const int pin : state.pins) {
        if (pin >= 0 && static_cast<std::size_t>(pin) < count)
            pins.insert(pin);
    }
    state.pins.assign(pins.begin(), pins.end());
    // The empty case is separate because count - 1 would be -1, below the lower bound. Otherwise
    // an index of 7 with 3 slides becomes 2, and -3 becomes 0.
    state.index = count == 0 ? 0 : std::clamp<long long>(state.index, 0, static_cast<long long>(count) - 1);
    if (state.projection_mode.empty())
        state.projection_mode = "original";
    return state;
}

// An absent list becomes empty and is then padded by normalization, so absent translations give
// one "" per slide.
ProjectState project_state_from_legacy(LegacyProjectLists lists)
{
    ProjectState state;
    state.subtitles = std::move(lists.subtitles);
    state.slide_ids = std::move(lists.slide_ids).value_or(std::vector<std::string>());
    state.translations = std::move(lists.translations).value_or(std::vector<std::string>());
    state.secondary_translations = std::move(lists.secondary_translations).value_or(std::vector<std::string>());
    state.translation_status_1 = std::move(lists.translation_status_1).value_or(std::vector<std::string>());
    state.translation_status_2 = std::move(lists.translation_status_2).value_or(std::vector<std::string>());
    state.comments = std::move(lists.comments).value_or(std::vector<std::string>());
    state.slide_font_size_offsets = std::move(lists.slide_font_size_offsets).value_or(std::vector<int>());
    state.index = lists.index;
    state.pins = std::move(lists.pins).value_or(std::vector<int>());
    state.projection_mode = std::move(lists.projection_mode);
    state.metadata = std::move(lists.metadata);
    return normalize_project_state(std::move(state));
}

// One pass in slide order fills every list, so each optional in the result is set and all have the
// slide count. Statuses are stored as their to_string text.
LegacyProjectLists legacy_lists_from_snapshot(const ShowSnapshot& snapshot)
{
    const std::size_t count = snapshot.slides.size();
    LegacyProjectLists lists;
    std::vector<std::string> ids;
    std::vector<std::string> translations;
    std::vector<std::string> secondary;
    std::vector<std::string> status_1;
    std::vector<std::string> status_2;
    std::vector<std::string> comments;
    std::vector<int> offsets;
    for (auto* list : { &lists.subtitles, &ids, &translations, &secondary, &status_1, &status_2, &comments })
        list->reserve(count);
    offsets.reserve(count);
    snapshot.slides.for_each([&](std::size_t, const SlideRecord& slide) {
        lists.subtitles.push_back(slide.text);
        ids.push_back(slide.id);
        translations.push_back(slide.translation_1);
        secondary.push_back(slide.translation_2);
        status_1.emplace_back(to_string(slide.status_1));
        status_2.emplace_back(to_string(slide.status_2));
        comments.push_back(slide.comment);
        offsets.push_back(slide.font_offset);
    });
    lists.slide_ids = std::move(ids);
    lists.translations = std::move(translations);
    lists.secondary_translations = std::move(secondary);
    lists.translation_status_1 = std::move(status_1);
    lists.translation_status_2 = std::move(status_2);
    lists.comments = std::move(comments);
    lists.slide_font_size_offsets = std::move(offsets);
    lists.index = snapshot.index;
    // Pins come from the snapshot itself rather than from the per-slide records.
    lists.pins = snapshot.pins();
    lists.projection_mode = snapshot.projection_mode;
    lists.metadata = snapshot.metadata;
    return lists;
}

ProjectState project_state_from_snapshot(const ShowSnapshot& snapshot)
{
    return project_state_from_legacy(legacy_lists_from_snapshot(snapshot));
}

// The route goes through the JSON map so that snapshot_from_json does the parsing. Metadata is
// then assigned from the aligned state, replacing whatever that parse produced for it.
ShowSnapshot project_state_to_snapshot(const ProjectState& state)
{
    const ProjectState aligned = normalize_project_state(state);
    nlohmann::ordered_json map = aligned.to_dict();
    ShowSnapshot snapshot = snapshot_from_json(nlohmann::json(map));
    snapshot.metadata = nlohmann::json(aligned.metadata);
    return snapshot;
}

std::vector<Slide> project_state_to_slides(const ProjectState& state)
{
    const ProjectState aligned = normalize_project_state(state);
    // LegacySlideLists holds only pointers, so aligned and this pin set must stay alive through
    // slides_from_legacy; both are locals of this call.
    const std::set<int> pins(aligned.pins.begin(), aligned.pins.end());
    LegacySlideLists lists;
    lists.originals = &aligned.subtitles;
    lists.translations = &aligned.translations;
    lists.secondary_translations = &aligned.secondary_translations;
    lists.comments = &aligned.comments;
    lists.pins = &pins;
    lists.ids = &aligned.slide_ids;
    lists.status_1 = &aligned.translation_status_1;
    lists.status_2 = &aligned.translation_status_2;
    lists.font_offsets = &aligned.slide_font_size_offsets;
    return slides_from_legacy(lists);
}

// The index, mode and metadata pass through unchanged, and project_state_from_legacy clamps the
// index into the slide range. For example, index 10 with 4 slides becomes 3.
ProjectState project_state_from_slides(
    const std::vector<Slide>& slides, long long index, std::string projection_mode, nlohmann::ordered_json metadata)
{
    LegacyTextLists texts = legacy_from_slides(slides);
    auto [status_1, status_2] = translation_statuses_from_slides(slides);
    LegacyProjectLists lists;
    lists.subtitles = std::move(texts.originals);
    lists.slide_ids = slide_ids_from_slides(slides);
    lists.translations = std::move(texts.translations_1);
    lists.secondary_translations = std::move(texts.translations_2);
    lists.translation_status_1 = std::move(status_1);
    lists.translation_status_2 = std::move(status_2);
    lists.comments = std::move(texts.comments);
    lists.slide_font_size_offsets = font_offsets_from_slides(slides);
    lists.index = index;
    lists.pins = std::move(texts.pinned_indexes);
    lists.projection_mode = std::move(projection_mode);
    lists.metadata = std::move(metadata);
    return project_state_from_legacy(std::move(lists));
}

} // namespace vormelle
