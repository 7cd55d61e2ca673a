/*
 * Builds the revised slide list from an alignment of old slides to new texts. revise_slides walks
 * new_texts in order and reads alignment.new_slides at the same index; at() throws if the
 * alignment is shorter. Each new slide either copies an old record with the new text, joins
 * several old records, splits one old record in two, or starts fresh. A split consumes two
 * positions. Translations of a split slide are divided by cut_translation, at the sentence or line
 * end nearest to the share the first new text has of both texts.
 */
#include "core/revision/revised_slides.h"

#include "core/text/text.h"

#include <cmath>
#include <limits>

namespace vormelle::revision {

std::pair<std::string, std::string> cut_translation(std::string_view translation, double fraction)
{
    // Working on decoded code points makes the wanted position count characters rather than UTF-8
    // bytes, and a cut never falls inside a multi-byte character.
    const std::u32string characters = text::decode(translation);
    const double wanted = fraction * static_cast<double>(characters.size());
    std::size_t best = 0;
    double best_distance = std::numeric_limits<double>::max();
    // The last character is never a candidate, so the second part can never come out empty. The
    // bound also keeps characters[i + 1] in range.
    for (std::size_t i = 0; i + 1 < characters.size(); ++i) {
        const char32_t c = characters[i];
        const bool line_end = c == U'\n';
        // A punctuation mark only ends a sentence when a space follows, so "3.5" is never cut.
        // Example: "Hi. Yes." at fraction 0.5 gives wanted 4; the only candidate is position 3
        // (distance 1), giving "Hi." and "Yes.".
        const bool sentence_end
            = (c == U'.' || c == U'!' || c == U'?' || c == U'\u2026' || c == U';') && text::is_space(characters[i + 1]);
        if (!line_end && !sentence_end) {
            continue;
        }
        const double distance = std::abs(static_cast<double>(i + 1) - wanted);
        // The strict comparison keeps the earlier of two equally near cuts.
        if (distance < best_distance) {
            best_distance = distance;
            best = i + 1;
        }
    }
    // Every candidate position is at least 1, so 0 means no cut place was found; the whole text is
    // returned untrimmed.
    if (best == 0) {
        return { std::string(translation), {} };
    }
    return { text::trim(text::encode(characters.substr(0, best))), text::trim(text::encode(characters.substr(best))) };
}

namespace {

    void mark_for_review(SlideRecord& slide)
    {
        // Any earlier status is replaced: a blank translation becomes empty, any other becomes to
        // review.
        for (const auto slot : { TranslationSlot::primary, TranslationSlot::secondary }) {
            slide.status(slot)
                = text::is_blank(slide.translation(slot)) ? TranslationStatus::empty : TranslationStatus::to_review;
        }
    }

    // Copies every field of the old slide, then swaps in the new text.
    SlideRecord carried(const SlideRecord& old, std::string text)
    {
        SlideRecord slide = old;
        slide.text = std::move(text);
        return slide;
    }

    // Where the first of two new slides ends within both, as a share of the characters.
    double first_share(std::string_view first, std::string_view second)
    {
        const double a = static_cast<double>(text::length(first));
        const double b = static_cast<double>(text::length(second));
        // Example: "ab" and "cdef" give 2 / 6 ≈ 0.333. Two empty texts give an even 0.5.
        return a + b > 0 ? a / (a + b) : 0.5;
    }

} // namespace

SlideRecords revise_slides(
    const SlideRecords& current, const std::vector<std::string>& new_texts, const SlideAlignment& alignment)
{
    std::vector<SlideRecord> revised;
    revised.reserve(new_texts.size());
    for (std::size_t n = 0; n < new_texts.size(); ++n) {
        const NewSlideSource& source = alignment.new_slides.at(n);
        switch (source.fate) {
        case SlideFate::kept:
        case SlideFate::moved:
            // Takes the record of the first old slide the alignment lists for this new slide.
            revised.push_back(carried(current[source.old_slides.front()], new_texts[n]));
            break;
        case SlideFate::changed:
            revised.push_back(carried(current[source.old_slides.front()], new_texts[n]));
            mark_for_review(revised.back());
            break;
        case SlideFate::split: {
            const SlideRecord& old = current[source.old_slides.front()];
            // A piece counts as a first piece unless the previous new slide is a split of the same
            // old slides. Nothing is pushed for a later piece here.
            const bool first_piece = n == 0 || alignment.new_slides[n - 1].fate != SlideFate::split
                || alignment.new_slides[n - 1].old_slides != source.old_slides;
            if (!first_piece) {
                break; // made with the first piece
            }
            // When the split is the last new slide, the second piece gets empty text.
            const std::string& next_text = n + 1 < new_texts.size() ? new_texts[n + 1] : std::string();
            const double share = first_share(new_texts[n], next_text);
            SlideRecord first = carried(old, new_texts[n]);
            // The second piece is a fresh record; only the old slide's font offset is copied onto
            // it.
            SlideRecord second = new_slide_record(next_text);
            second.font_offset = old.font_offset;
            for (const auto slot : { TranslationSlot::primary, TranslationSlot::secondary }) {
                // The share comes from the new texts but is applied to the old translation: a
                // share of 0.333 on a 90-character translation aims the cut at character 30.
                auto [head, tail] = cut_translation(old.translation(slot), share);
                first.translation(slot) = std::move(head);
                second.translation(slot) = std::move(tail);
            }
            mark_for_review(first);
            mark_for_review(second);
            revised.push_back(std::move(first));
            revised.push_back(std::move(second));
            // Skips the second piece's index, since its record was pushed just above.
            ++n;
            break;
        }
        case SlideFate::merged: {
            SlideRecord merged = carried(current[source.old_slides.front()], new_texts[n]);
            // Each further old slide's translations and comments are joined onto the first one's,
            // and the result is pinned if any of the old slides was pinned.
            for (std::size_t k = 1; k < source.old_slides.size(); ++k) {
                const SlideRecord& other = current[source.old_slides[k]];
                for (const auto slot : { TranslationSlot::primary, TranslationSlot::secondary }) {
                    merged.translation(slot) = join_translations(merged.translation(slot), other.translation(slot));
                }
                merged.comment = text::trim(join_translations(merged.comment, other.comment));
                merged.pinned = merged.pinned || other.pinned;
            }
            mark_for_review(merged);
            revised.push_back(std::move(merged));
            break;
        }
        case SlideFate::added:
            revised.push_back(new_slide_record(new_texts[n]));
            break;
        }
    }
    return SlideRecords(std::move(revised));
}

} // namespace vormelle::revision
