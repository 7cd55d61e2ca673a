#include "core/slides/history.h"

#include "core/app/logging.h"

#include <algorithm>
#include <limits>

namespace vormelle {

namespace {

    std::vector<std::string> string_list(const nlohmann::json& value)
    {
        std::vector<std::string> result;
        if (!value.is_array())
            return result;
        result.reserve(value.size());
        for (const auto& element : value)
            result.push_back(element.is_string() ? element.get<std::string>() : std::string());
        return result;
    }

    template <typename T> nlohmann::json list_to_json(const SharedList<T>& list)
    {
        nlohmann::json result = nlohmann::json::array();
        list.for_each([&result](std::size_t, const T& element) { result.push_back(element); });
        return result;
    }

    nlohmann::json statuses_to_json(const SharedList<TranslationStatus>& list)
    {
        nlohmann::json result = nlohmann::json::array();
        list.for_each([&result](std::size_t, TranslationStatus status) { result.push_back(to_string(status)); });
        return result;
    }

    SharedList<TranslationStatus> statuses_from_json(const nlohmann::json& value)
    {
        std::vector<TranslationStatus> result;
        if (value.is_array()) {
            for (const auto& element : value) {
                const auto status
                    = element.is_string() ? translation_status_from_string(element.get<std::string>()) : std::nullopt;
                result.push_back(status.value_or(TranslationStatus::empty));
            }
        }
        return SharedList<TranslationStatus>(result);
    }

} // namespace

nlohmann::ordered_json snapshot_to_json(const ShowSnapshot& snapshot)
{
    nlohmann::ordered_json result;
    result["subtitles"] = list_to_json(snapshot.subtitles);
    result["slide_ids"] = list_to_json(snapshot.slide_ids);
    result["translations"] = list_to_json(snapshot.translations);
    result["secondary_translations"] = list_to_json(snapshot.secondary_translations);
    result["translation_status_1"] = statuses_to_json(snapshot.translation_status_1);
    result["translation_status_2"] = statuses_to_json(snapshot.translation_status_2);
    result["comments"] = snapshot.comments ? list_to_json(*snapshot.comments) : nlohmann::json::array();
    result["slide_font_size_offsets"] = list_to_json(snapshot.slide_font_size_offsets);
    result["index"] = snapshot.index;
    result["pins"] = snapshot.pins;
    result["projection_mode"] = snapshot.projection_mode;
    result["metadata"] = snapshot.metadata;
    return result;
}

ShowSnapshot snapshot_from_json(const nlohmann::json& value)
{
    ShowSnapshot snapshot;
    if (!value.is_object())
        return snapshot;
    const auto field = [&value](const char* key) {
        const auto found = value.find(key);
        return found == value.end() ? nlohmann::json() : *found;
    };
    snapshot.subtitles.assign(string_list(field("subtitles")));
    snapshot.slide_ids.assign(string_list(field("slide_ids")));
    snapshot.translations.assign(string_list(field("translations")));
    snapshot.secondary_translations.assign(string_list(field("secondary_translations")));
    snapshot.translation_status_1 = statuses_from_json(field("translation_status_1"));
    snapshot.translation_status_2 = statuses_from_json(field("translation_status_2"));
    if (field("comments").is_array())
        snapshot.comments = SharedList<std::string>(string_list(field("comments")));
    std::vector<int> offsets;
    if (field("slide_font_size_offsets").is_array()) {
        for (const auto& offset : field("slide_font_size_offsets"))
            offsets.push_back(font_offset_from_value(offset));
    }
    snapshot.slide_font_size_offsets.assign(offsets);
    const nlohmann::json index = field("index");
    snapshot.index = index.is_number_integer() ? index.get<long long>()
        : index.is_number_float()              ? static_cast<long long>(std::clamp(index.get<double>(), -1e15, 1e15))
                                               : 0;
    if (field("pins").is_array()) {
        for (const auto& pin : field("pins")) {
            if (pin.is_number_integer() && pin.get<long long>() >= std::numeric_limits<int>::min()
                && pin.get<long long>() <= std::numeric_limits<int>::max()) {
                snapshot.pins.push_back(pin.get<int>());
            } else {
                module_log<"show_control">()->warn("Ignoring invalid pinned slide value {}", pin.dump());
            }
        }
        std::sort(snapshot.pins.begin(), snapshot.pins.end());
        snapshot.pins.erase(std::unique(snapshot.pins.begin(), snapshot.pins.end()), snapshot.pins.end());
    }
    const nlohmann::json mode = field("projection_mode");
    snapshot.projection_mode = mode.is_string() ? mode.get<std::string>() : std::string("original");
    if (field("metadata").is_object())
        snapshot.metadata = field("metadata");
    return snapshot;
}

HistoryStack::HistoryStack(std::size_t limit)
    : m_limit(std::max<std::size_t>(limit, 1))
{
}

void HistoryStack::push(ShowSnapshot snapshot)
{
    push_undo(std::move(snapshot));
    m_redo.clear();
}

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
    while (m_undo.size() > m_limit)
        m_undo.pop_front();
}

} // namespace vormelle
