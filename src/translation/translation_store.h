#pragma once

#include "core/slides/shared_list.h"
#include "translation/ignorable.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vormelle {

// Translation 1 and translation 2 of every slide, index-aligned with the show's slide list, behind one re-entrant
// lock shared by the console thread and the translation worker.
//
// Every operation takes the lock for its own duration. A caller that must make several steps atomic (both lists at
// once, a translation together with its status, a check of the slide text before a write) holds lock() around them.
// Reads return copies, so no caller keeps a reference into a list another thread may change. Keeping the lists as
// long as the slide list is the caller's duty, except for align_to_count().
class TranslationStore {
public:
    using Lists = SharedList<std::string>;

    std::recursive_mutex& lock() const { return m_lock; }

    // Both lists become one empty text per slide.
    void init_translations_from_subtitles(std::size_t slide_count);

    // "" for an index outside the list.
    std::string get_translation(long long index) const;
    std::string get_secondary_translation(long long index) const;
    // Ignored for an index outside the list.
    void set_translation(long long index, std::string text);
    void set_secondary_translation(long long index, std::string text);

    // In each list that has an element index + 1: element index becomes left, a line break and right (the line
    // break only when both are non-empty and left does not already end with one); element index + 1 is removed.
    void merge_translation(long long index);
    // Removes element index from each list in which it exists.
    void delete_translation(long long index);
    // Inserts "" at index in both lists; an index past the end appends, a negative one inserts at the front.
    void add_empty_translation(long long index);
    // Inserts into that list only, with the same position rule.
    void insert_translation(long long index, std::string value);
    void insert_secondary_translation(long long index, std::string value);

    std::vector<std::string> get_all_translations() const;
    std::vector<std::string> get_all_secondary_translations() const;
    void set_all_translations(const std::vector<std::string>& values);
    void set_all_secondary_translations(const std::vector<std::string>& values);

    // Both lists as they stand, sharing storage: cheap, for undo snapshots.
    Lists translation_list() const;
    Lists secondary_translation_list() const;
    void set_translation_lists(Lists translations, Lists secondary_translations);

    // Brings both lists to max(0, count) entries: pads with "" or cuts the tail.
    void align_to_count(long long count);
    std::size_t translation_count() const;
    std::size_t secondary_translation_count() const;

    // The stop flag of translation jobs.
    void cancel_translation() { m_cancelled = true; }
    void clear_cancel() { m_cancelled = false; }
    bool is_cancelled() const { return m_cancelled; }

private:
    static std::optional<std::size_t> position(const Lists& list, long long index);
    static std::size_t insert_position(const Lists& list, long long index);
    static void merge_in(Lists& list, std::size_t index);

    mutable std::recursive_mutex m_lock;
    Lists m_translations;
    Lists m_secondary_translations;
    std::atomic<bool> m_cancelled = false;
};

} // namespace vormelle
