/*
 * Builds slide records and combines the translation statuses and texts of two slides that are
 * being merged. new_slide_record gives each record a fresh id. merge_translation_status first
 * checks for a blank merged text, then for a locked side, and only then compares the two statuses.
 */
#include "core/slides/slide_record.h"

#include "core/text/text.h"

namespace vormelle {

SlideRecord new_slide_record(std::string text)
{
    SlideRecord record;
    record.text = std::move(text);
    record.id = new_slide_id();
    return record;
}

SlideRecords slide_records_from_texts(const std::vector<std::string>& texts)
{
    std::vector<SlideRecord> records;
    records.reserve(texts.size());
    for (const std::string& text : texts)
        records.push_back(new_slide_record(text));
    return SlideRecords(records);
}

TranslationStatus status_for_text(std::string_view text, TranslationStatus fallback)
{
    return text::is_blank(text) ? TranslationStatus::empty : fallback;
}

TranslationStatus merge_translation_status(
    TranslationStatus left, TranslationStatus right, std::string_view merged_translation)
{
    using enum TranslationStatus;
    // This is checked first, so a blank merged translation is empty even when either side was
    // locked.
    if (text::is_blank(merged_translation))
        return empty;
    if (left == locked || right == locked)
        return locked;
    if (left == empty && right != empty)
        return right;
    if (right == empty && left != empty)
        return left;
    if (left == validated && right == validated)
        return validated;
    if (left == machine && right == machine)
        return machine;
    // Any other pair of statuses counts as edited, such as two differing non-empty statuses like
    // validated with machine.
    return edited;
}

std::string join_translations(std::string left, std::string_view right)
{
    if (!left.empty() && !right.empty() && !left.ends_with('\n'))
        left += '\n';
    left += right;
    return left;
}

} // namespace vormelle
