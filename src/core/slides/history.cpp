/*
 * Converts show snapshots to and from a JSON layout of parallel per-field lists (one entry per
 * slide) plus index, pins, projection mode and metadata, and keeps a bounded undo/redo stack of
 * snapshots. Reading tolerates missing, short or mistyped lists by giving each slide defaults,
 * with the subtitles list alone deciding how many slides there are. HistoryStack's callers hand
 * the current snapshot to undo and redo so that it moves onto the opposite stack; push records a
 * new state and drops the redo branch.
 */
#include "core/slides/history.h"

#include "core/app/logging.h"

#include <algorithm>
#include <limits>
#include <set>

namespace vormelle {

namespace {

    // A function-local static, so the references handed out for missing lists stay valid for the
    // program's life.
    const nlohmann::json& empty_list()
    {
        static const nlohmann::json empty = nlohmann::json::array();
        return empty;
    }

    const nlohmann::json& list_or_empty(const nlohmann::json& value) { return value.is_array() ? value : empty_list(); }

    // Element `index` of a list that may be shorter than the show.
    const nlohmann::json* element(const nlohmann::json& list, std::size_t index)
    {
        // Null past the end, which lets each per-slide list be shorter than the subtitles list.
        return index < list.size() ? &list[index] : nullptr;
    }

    std::string text_at(const nlohmann::json& list, std::size_t index)
    {
        const auto* value = element(list, index);
        return value && value->is_string() ? value->get<std::string>() : std::string();
    }

    // A missing entry, a non-string or an unknown status string all read as the empty status.
    TranslationStatus status_at(const nlohmann::json& list, std::size_t index)
    {
        const auto* value = element(list, index);
        const auto status
            = value && value->is_string() ? translation_status_from_string(value->get<std::string>()) : std::nullopt;
        return status.value_or(TranslationStatus::empty);
    }

    // One JSON array per slide field, in slide order, so all columns have the same length.
    template <typename Field> nlohmann::json column(const SlideRecords& slides, Field field)
    {
        nlohmann::json result = nlohmann::json::array();
        slides.for_each([&](std::size_t, const SlideRecord& slide) { result.push_back(field(slide)); });
        return result;
    }

    // Integers within the int range are kept and duplicates merge; anything else is logged and
    // skipped. A negative pin is kept but matches no slide index.
    std::set<long long> pins_from_json(const nlohmann::json& pins)
    {
        std::set<long long> result;
        for (const auto& pin : list_or_empty(pins)) {
            if (pin.is_number_integer() && pin.get<long long>() >= std::numeric_limits<int>::min()
                && pin.get<long long>() <= std::numeric_limits<int>::max()) {
                result.insert(pin.get<long long>());
            } else {
                module_log<"show_control">()->warn("Ignoring invalid pinned slide value {}", pin.dump());
            }
        }
        return result;
    }

} // namespace

// Indices of pinned slides in ascending order, derived from each slide's flag rather than stored
// separately.
std::vector<int> ShowSnapshot::pins() const
{
    std::vector<int> result;
    slides.for_each([&result](std::size_t index, const SlideRecord& slide) {
        if (slide.pinned)
            result.push_back(static_cast<int>(index));
    });
    return result;
}

ShowSnapshot snapshot_of_texts(const std::vector<std::string>& texts, long long index)
{
    ShowSnapshot snapshot;
    snapshot.slides = slide_records_from_texts(texts);
    snapshot.index = index;
    return snapshot;
}

// ordered_json keeps the keys in the order written here; pins are written from the slides' pinned
// flags.
nlohmann::ordered_json snapshot_to_json(const ShowSnapshot& snapshot)
{
    const SlideRecords& slides = snapshot.slides;
    nlohmann::ordered_json result;
    result["subtitles"] = column(slides, [](const SlideRecord& slide) { return slide.text; });
    result["slide_ids"] = column(slides, [](const SlideRecord& slide) { return slide.id; });
    result["translations"] = column(slides, [](const SlideRecord& slide) { return slide.translation_1; });
    result["secondary_translations"] = column(slides, [](const SlideRecord& slide) { return slide.translation_2; });
    result["translation_status_1"] = column(slides, [](const SlideRecord& slide) { return to_string(slide.status_1); });
    result["translation_status_2"] = column(slides, [](const SlideRecord& slide) { return to_string(slide.status_2); });
    result["comments"] = column(slides, [](const SlideRecord& slide) { return slide.comment; });
    result["slide_font_size_offsets"] = column(slides, [](const SlideRecord& slide) { return slide.font_offset; });
    result["index"] = snapshot.index;
    result["pins"] = snapshot.pins();
    result["projection_mode"] = snapshot.projection_mode;
    result["metadata"] = snapshot.metadata;
    return result;
}

// Anything but an object gives a default snapshot.
ShowSnapshot snapshot_from_json(const nlohmann::json& value)
{
    ShowSnapshot snapshot;
    if (!value.is_object())
        return snapshot;
    // A missing key or a non-array value resolves to the shared empty list, so every lookup below
    // falls back to per-slide defaults.
    const auto field = [&value](const char* key) -> const nlohmann::json& {
        const auto found = value.find(key);
        return found == value.end() ? empty_list() : list_or_empty(*found);
    };
    const nlohmann::json& texts = field("subtitles");
    const nlohmann::json& ids = field("slide_ids");
    const nlohmann::json& translations = field("translations");
    const nlohmann::json& secondary = field("secondary_translations");
    const nlohmann::json& status_1 = field("translation_status_1");
    const nlohmann::json& status_2 = field("translation_status_2");
    const nlohmann::json& comments = field("comments");
    const nlohmann::json& offsets = field("slide_font_size_offsets");
    const auto found_pins = value.find("pins");
    const std::set<long long> pins = found_pins == value.end() ? std::set<long long>() : pins_from_json(*found_pins);

    std::vector<SlideRecord> slides;
    slides.reserve(texts.size());
    // With three subtitles and two ids, the third slide gets a fresh id; extra entries in the
    // other lists are ignored.
    for (std::size_t index = 0; index < texts.size(); ++index) {
        SlideRecord slide;
        slide.text = text_at(texts, index);
        // Only a missing entry gets a fresh id; an entry that is present but not a string reads as
        // an empty id.
        slide.id = index < ids.size() ? text_at(ids, index) : new_slide_id();
        slide.translation_1 = text_at(translations, index);
        slide.translation_2 = text_at(secondary, index);
        slide.status_1 = status_at(status_1, index);
        slide.status_2 = status_at(status_2, index);
        slide.comment = text_at(comments, index);
        const auto* offset = element(offsets, index);
        slide.font_offset = offset ? font_offset_from_value(*offset) : 0;
        slide.pinned = pins.contains(static_cast<long long>(index));
        slides.push_back(std::move(slide));
    }
    snapshot.slides.assign(slides);

    const auto index = value.find("index");
    if (index != value.end()) {
        // A float index is clamped to plus or minus 1e15 before the cast so the conversion stays
        // defined; 2.7 becomes 2. Any other type gives 0, and a missing index leaves the default.
        snapshot.index = index->is_number_integer() ? index->get<long long>()
            : index->is_number_float() ? static_cast<long long>(std::clamp(index->get<double>(), -1e15, 1e15))
                                       : 0;
    }
    const auto mode = value.find("projection_mode");
    snapshot.projection_mode
        = mode != value.end() && mode->is_string() ? mode->get<std::string>() : std::string("original");
    if (const auto metadata = value.find("metadata"); metadata != value.end() && metadata->is_object())
        snapshot.metadata = *metadata;
    return snapshot;
}

// A limit of 0 is raised to 1, so at least one undo step is kept.
HistoryStack::HistoryStack(std::size_t limit)
    : m_limit(std::max<std::size_t>(limit, 1))
{
}

// A new edit starts a new branch, so the states that could be redone are discarded.
void HistoryStack::push(ShowSnapshot snapshot)
{
    push_undo(std::move(snapshot));
    m_redo.clear();
}

// With nothing to undo, nullopt is returned and `current` is not kept; otherwise it goes onto the
// redo stack and the latest undo state is returned.
std::optional<ShowSnapshot> HistoryStack::undo(ShowSnapshot current)
{
    if (m_undo.empty())
        return std::nullopt;
    m_redo.push_back(std::move(current));
    ShowSnapshot previous = std::move(m_undo.back());
    m_undo.pop_back();
    return previous;
}

std::optional<ShowSnapshot> HistoryStack::redo(ShowSnapshot current)
{
    if (m_redo.empty())
        return std::nullopt;
    // The current state goes back through push_undo, so the limit applies here too, and the rest
    // of the redo stack is kept.
    push_undo(std::move(current));
    ShowSnapshot next = std::move(m_redo.back());
    m_redo.pop_back();
    return next;
}

void HistoryStack::clear()
{
    m_undo.clear();
    m_redo.clear();
}

void HistoryStack::push_undo(ShowSnapshot snapshot)
{
    m_undo.push_back(std::move(snapshot));
    // The oldest states go from the front: with limit 3, a fourth push drops the first one.
    while (m_undo.size() > m_limit)
        m_undo.pop_front();
}

} // namespace vormelle
