#pragma once

#include "core/slides/shared_list.h"
#include "core/slides/slide_model.h"
#include "core/slides/slide_record.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vormelle {

// The show as one undo step sees it: its slides, the current index and the projection mode. Settings, project
// identity and protected terms are not part of it, so undo never changes them.
//
// Copies share the slides' storage (see SharedList) and behave as deep copies: writing through one never shows
// through another.
struct ShowSnapshot {
    SlideRecords slides;
    long long index = 0;
    std::string projection_mode = "original";
    nlohmann::json metadata = nlohmann::json::object();

    // The indexes of the pinned slides, ascending.
    std::vector<int> pins() const;
};

// A snapshot of new slides with these texts.
ShowSnapshot snapshot_of_texts(const std::vector<std::string>& texts, long long index = 0);

// The map form, with the keys "subtitles", "slide_ids", "translations", "secondary_translations",
// "translation_status_1", "translation_status_2", "comments", "slide_font_size_offsets", "index", "pins",
// "projection_mode" and "metadata".
nlohmann::ordered_json snapshot_to_json(const ShowSnapshot& snapshot);
// Reads the map form leniently: one slide per entry of "subtitles"; a missing, mistyped or short list gives the
// slides it lacks an empty value (ids: a fresh one) and a longer one is cut; statuses that are not one of the five
// read as "empty", offsets read as font_offset_from_value does, and pins that are not integers are skipped with the
// warning "Ignoring invalid pinned slide value %r" (pins outside the show pin nothing). Never throws.
ShowSnapshot snapshot_from_json(const nlohmann::json& value);

// Bounded undo and redo lists of snapshots, oldest first.
class HistoryStack {
public:
    // `limit` is at least 1.
    explicit HistoryStack(std::size_t limit = 80);

    // Appends the snapshot (dropping the oldest beyond the limit) and empties the redo list.
    void push(ShowSnapshot snapshot);
    // The newest undo entry, after keeping `current` for redo; absent (and nothing changes) when there is none.
    std::optional<ShowSnapshot> undo(ShowSnapshot current);
    // The newest redo entry, after keeping `current` for undo; absent when there is none.
    std::optional<ShowSnapshot> redo(ShowSnapshot current);

    bool can_undo() const { return !m_undo.empty(); }
    bool can_redo() const { return !m_redo.empty(); }
    void clear();

    std::size_t undo_count() const { return m_undo.size(); }
    std::size_t redo_count() const { return m_redo.size(); }
    std::size_t limit() const { return m_limit; }

private:
    void push_undo(ShowSnapshot snapshot);

    std::size_t m_limit;
    std::deque<ShowSnapshot> m_undo;
    std::deque<ShowSnapshot> m_redo;
};

} // namespace vormelle
