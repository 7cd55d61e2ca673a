#pragma once

#include "core/slides/slide_record.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace vormelle {

// Editing the slides of the open show: texts, splitting and merging, inserting and deleting, undo, per-slide font
// offsets and translation statuses. What the console's editor and keys ask of the show; the show controller
// implements it (show_editing.cpp, show_history.cpp, show_state.cpp). Each edit is one undo step and is refused by
// Live Lock (modify slide) unless said otherwise.
class SlideEditing {
public:
    virtual ~SlideEditing() = default;

    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual bool can_undo() const = 0;
    virtual bool can_redo() const = 0;
    // Stores the trimmed text; a change beyond case and surrounding blanks clears both translations.
    virtual void update_slide(std::string_view new_text) = 0;
    virtual void update_translation_entry(std::string_view new_text) = 0;
    virtual void update_secondary_translation_entry(std::string_view new_text) = 0;
    // Commits the three text boxes of the current slide; one undo step only when something differs.
    virtual void update_current_texts(
        std::string_view new_text, std::string_view new_translation_1 = {}, std::string_view new_translation_2 = {})
        = 0;
    virtual void clear_all_translations() = 0;
    virtual void clear_secondary_translations() = 0;
    // Splits at a character offset: a number (fraction dropped) or number text; anything else splits in the middle.
    virtual void split_current_slide(const nlohmann::json& cursor_position) = 0;
    virtual void merge_with_next() = 0;
    virtual void delete_current_slide() = 0;
    virtual void insert_slide_after(std::string_view text = {}) = 0;
    virtual void add_empty_slide() = 0;
    virtual void insert_black_slide_after() = 0;
    virtual void make_current_black() = 0;

    // Offsets stay within -120 to 120; each change is one undo step.
    virtual void adjust_current_slide_font_offset(long long delta) = 0;
    virtual void reset_current_slide_font_offset() = 0;
    virtual void reset_all_slide_font_offsets() = 0;

    // "validated" ("locked") for a non-blank translation of the current slide, else "empty"; "edited" when unlocked
    // ("empty" when blank). Not part of undo.
    virtual void validate_current_translation(TranslationSlot slot = TranslationSlot::primary) = 0;
    virtual void lock_current_translation(TranslationSlot slot = TranslationSlot::primary) = 0;
    virtual void unlock_current_translation(TranslationSlot slot = TranslationSlot::primary) = 0;
};

} // namespace vormelle
