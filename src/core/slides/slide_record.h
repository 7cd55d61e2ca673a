#pragma once

#include "core/slides/shared_list.h"
#include "core/slides/slide_model.h"

#include <string>
#include <string_view>
#include <vector>

namespace vormelle {

// Which of a slide's two translations an operation concerns.
enum class TranslationSlot { primary, secondary };

// Everything the show keeps about one slide. The show holds one list of these, so a slide's texts, statuses,
// comment, font offset and pin travel together through every insertion, deletion, merge and undo step; there are
// no parallel lists to keep aligned. The slide's kind is not stored: it is derived from `text` each time.
struct SlideRecord {
    std::string text;
    std::string id;
    std::string translation_1;
    std::string translation_2;
    TranslationStatus status_1 = TranslationStatus::empty;
    TranslationStatus status_2 = TranslationStatus::empty;
    std::string comment;
    int font_offset = 0;
    bool pinned = false;

    const std::string& translation(TranslationSlot slot) const
    {
        return slot == TranslationSlot::secondary ? translation_2 : translation_1;
    }
    std::string& translation(TranslationSlot slot)
    {
        return slot == TranslationSlot::secondary ? translation_2 : translation_1;
    }
    TranslationStatus status(TranslationSlot slot) const
    {
        return slot == TranslationSlot::secondary ? status_2 : status_1;
    }
    TranslationStatus& status(TranslationSlot slot) { return slot == TranslationSlot::secondary ? status_2 : status_1; }

    friend bool operator==(const SlideRecord&, const SlideRecord&) = default;
};

// Copies share storage until one of them writes (see SharedList): an undo snapshot of a whole show costs a few
// pointers per 64 slides.
using SlideRecords = SharedList<SlideRecord>;

// A slide with this text, a fresh id and nothing else.
SlideRecord new_slide_record(std::string text);
// One new slide per text, in order.
SlideRecords slide_records_from_texts(const std::vector<std::string>& texts);

// The status a translation gets when written by hand: `fallback` for a non-blank text, "empty" for a blank one.
TranslationStatus status_for_text(std::string_view text, TranslationStatus fallback = TranslationStatus::edited);
// The status of a slide made by merging two slides whose statuses were `left` and `right`.
TranslationStatus merge_translation_status(
    TranslationStatus left, TranslationStatus right, std::string_view merged_translation);
// `left`, a line break and `right`; the line break only when both are non-empty and `left` does not already end
// with one. How two slides' translations join when the slides merge.
std::string join_translations(std::string left, std::string_view right);

} // namespace vormelle
