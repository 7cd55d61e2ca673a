#pragma once

#include "core/slides/history.h"
#include "core/slides/slide_record.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle {

// The slides of the open show, the current position, undo over them and the show's change tracking.
//
// Threads. The console thread makes every structural change; a translation worker may write translations and
// statuses from its own thread. Every read and write takes lock() for its own duration, and reads return copies,
// so nobody keeps a reference into a list another thread may change. A caller that must see several values as one
// state (a slide's text checked before its translation is written) holds lock() around the calls. The state
// version and the unsaved flag may be read and raised from any thread.
//
// Indexes are 0-based. Reads outside the show give an empty value; writes outside it change nothing and return
// false. Nothing here checks Live Lock or sends output: the controller decides whether an edit may run and what
// the outputs are told afterwards.
class Show {
public:
    static constexpr std::size_t history_limit = 80;
    using Guard = std::unique_lock<std::recursive_mutex>;

    std::recursive_mutex& lock() const { return m_lock; }

    // ----- Reading ------------------------------------------------------------------------------------------------
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // 0 for an empty show, else within the show.
    std::size_t current_index() const;
    // `idx` (or the current index) when it lies inside the show.
    std::optional<std::size_t> slide_at(std::optional<long long> idx = std::nullopt) const;
    // All slides as they stand, sharing storage: cheap.
    SlideRecords records() const;
    std::optional<SlideRecord> record(std::optional<long long> idx = std::nullopt) const;
    std::string text(long long idx) const;
    std::string translation(long long idx, TranslationSlot slot = TranslationSlot::primary) const;
    TranslationStatus status(long long idx, TranslationSlot slot = TranslationSlot::primary) const;
    std::string comment(long long idx) const;
    std::string id(long long idx) const;
    int font_offset(long long idx) const;
    bool pinned(long long idx) const;
    // Ascending.
    std::vector<int> pins() const;

    // ----- Writing one slide --------------------------------------------------------------------------------------
    bool set_text(long long idx, std::string text);
    bool set_translation(long long idx, TranslationSlot slot, std::string text);
    bool set_status(long long idx, TranslationSlot slot, TranslationStatus status);
    bool set_comment(long long idx, std::string comment);
    bool set_font_offset(long long idx, int offset);
    // The new pin state; absent (and nothing changes) outside the show.
    std::optional<bool> toggle_pin(long long idx);

    // ----- Changing the list --------------------------------------------------------------------------------------
    // Makes `index` current, clamped into the show.
    void set_current_index(long long index);
    // Replaces every slide and the current index (clamped).
    void replace(SlideRecords slides, long long index);
    // Inserts before `position` (at the end when past it).
    void insert(std::size_t position, SlideRecord slide);
    void erase(std::size_t position);
    // Slide `first` takes in slide `first + 1`: texts joined by one blank, comments by " | ", translations by a
    // line break, statuses by merge_translation_status, the smaller font offset; the first slide's pin stays and
    // the second slide goes with its pin. False when there is no next slide.
    bool merge_with_next(std::size_t first);
    // Writes only the slides that have something to clear, so storage shared with undo snapshots stays shared.
    void clear_translations(TranslationSlot slot);
    void reset_font_offsets();

    // ----- Undo ---------------------------------------------------------------------------------------------------
    // The show as it stands, with the projection mode the caller keeps.
    ShowSnapshot snapshot(std::string projection_mode) const;
    // Records `snapshot` as the state to go back to and marks the show unsaved: the first step of every edit.
    void push_history(ShowSnapshot snapshot);
    // Keeps `current` for redo (undo) or undo (redo) and returns the state to restore; absent when there is none.
    std::optional<ShowSnapshot> undo(ShowSnapshot current);
    std::optional<ShowSnapshot> redo(ShowSnapshot current);
    void clear_history();
    const HistoryStack& history() const { return m_history; }

    // ----- Change tracking (any thread) ---------------------------------------------------------------------------
    void bump() { m_state_version.fetch_add(1); }
    std::uint64_t version() const { return m_state_version.load(); }
    void mark_unsaved()
    {
        m_unsaved = true;
        m_edits.fetch_add(1);
        bump();
    }
    // How many times the show was marked unsaved: moves with every edit, so a reader can tell a new edit came.
    std::uint64_t edit_count() const { return m_edits.load(); }
    void clear_unsaved()
    {
        m_unsaved = false;
        bump();
    }
    bool is_unsaved() const { return m_unsaved; }

private:
    template <typename Change> bool change(long long idx, Change&& apply);

    mutable std::recursive_mutex m_lock;
    SlideRecords m_slides;
    std::size_t m_current_index = 0;
    HistoryStack m_history { history_limit };
    std::atomic<std::uint64_t> m_state_version = 0;
    std::atomic<bool> m_unsaved = false;
    std::atomic<std::uint64_t> m_edits = 0;
};

} // namespace vormelle
