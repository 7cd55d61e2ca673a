/*
 * Keeps the show's slide list, current index and undo history behind one lock, which each method
 * takes directly or through change. Reads return an empty or default value for an index outside
 * the list; single-slide writes copy the record, change it and store it back through
 * SharedList::set, so undo snapshots sharing the storage keep their old values. Changes to the
 * list clamp the current index back into range, and the undo methods hand snapshots to the
 * HistoryStack under the same lock.
 */
#include "core/slides/show.h"

#include "core/text/text.h"

#include <algorithm>

namespace vormelle {

namespace {

    // Checks the sign first so the unsigned comparison can't wrap: -1 with 5 slides gives absent
    // instead of a huge index.
    std::optional<std::size_t> inside(long long idx, std::size_t count)
    {
        if (idx < 0 || static_cast<unsigned long long>(idx) >= count)
            return std::nullopt;
        return static_cast<std::size_t>(idx);
    }

    std::size_t clamp_index(long long index, std::size_t count)
    {
        // With 5 slides, 7 becomes 4 and -3 becomes 0; an empty list gives 0, so the current index
        // is 0 even though no slide exists there.
        return count == 0 ? 0 : static_cast<std::size_t>(std::clamp(index, 0LL, static_cast<long long>(count) - 1));
    }

} // namespace

// ----- Reading ------------------------------------------------------------------------------------------------------

std::size_t Show::size() const
{
    const Guard guard(m_lock);
    return m_slides.size();
}

std::size_t Show::current_index() const
{
    const Guard guard(m_lock);
    return m_current_index;
}

std::optional<std::size_t> Show::slide_at(std::optional<long long> idx) const
{
    const Guard guard(m_lock);
    // A missing idx means the current slide; the result is still absent on an empty show.
    return inside(idx.value_or(static_cast<long long>(m_current_index)), m_slides.size());
}

SlideRecords Show::records() const
{
    const Guard guard(m_lock);
    // The copy shares chunks with the live list, so it is cheap, and later writes to the show
    // don't show through it.
    return m_slides;
}

std::optional<SlideRecord> Show::record(std::optional<long long> idx) const
{
    const Guard guard(m_lock);
    const auto index = slide_at(idx);
    return index ? std::optional<SlideRecord>(m_slides[*index]) : std::nullopt;
}

std::string Show::text(long long idx) const
{
    const Guard guard(m_lock);
    const auto index = inside(idx, m_slides.size());
    return index ? m_slides[*index].text : std::string();
}

std::string Show::translation(long long idx, TranslationSlot slot) const
{
    const Guard guard(m_lock);
    const auto index = inside(idx, m_slides.size());
    return index ? m_slides[*index].translation(slot) : std::string();
}

TranslationStatus Show::status(long long idx, TranslationSlot slot) const
{
    const Guard guard(m_lock);
    const auto index = inside(idx, m_slides.size());
    return index ? m_slides[*index].status(slot) : TranslationStatus::empty;
}

std::string Show::comment(long long idx) const
{
    const Guard guard(m_lock);
    const auto index = inside(idx, m_slides.size());
    return index ? m_slides[*index].comment : std::string();
}

std::string Show::id(long long idx) const
{
    const Guard guard(m_lock);
    const auto index = inside(idx, m_slides.size());
    return index ? m_slides[*index].id : std::string();
}

int Show::font_offset(long long idx) const
{
    const Guard guard(m_lock);
    const auto index = inside(idx, m_slides.size());
    return index ? m_slides[*index].font_offset : 0;
}

bool Show::pinned(long long idx) const
{
    const Guard guard(m_lock);
    const auto index = inside(idx, m_slides.size());
    return index && m_slides[*index].pinned;
}

std::vector<int> Show::pins() const
{
    const Guard guard(m_lock);
    std::vector<int> result;
    // for_each walks the chunks in order, so the pins come out ascending.
    m_slides.for_each([&result](std::size_t index, const SlideRecord& slide) {
        if (slide.pinned)
            result.push_back(static_cast<int>(index));
    });
    return result;
}

// ----- Writing one slide --------------------------------------------------------------------------------------------

template <typename Change> bool Show::change(long long idx, Change&& apply)
{
    const Guard guard(m_lock);
    const auto index = inside(idx, m_slides.size());
    if (!index)
        return false;
    // The record is copied out and stored back rather than changed in place, because set clones
    // the chunk when a snapshot still shares it; for an out-of-range index apply is not called and
    // false comes back.
    SlideRecord slide = m_slides[*index];
    apply(slide);
    m_slides.set(*index, std::move(slide));
    return true;
}

bool Show::set_text(long long idx, std::string text)
{
    return change(idx, [&text](SlideRecord& slide) { slide.text = std::move(text); });
}

bool Show::set_translation(long long idx, TranslationSlot slot, std::string text)
{
    return change(idx, [&](SlideRecord& slide) { slide.translation(slot) = std::move(text); });
}

bool Show::set_status(long long idx, TranslationSlot slot, TranslationStatus status)
{
    return change(idx, [&](SlideRecord& slide) { slide.status(slot) = status; });
}

bool Show::set_comment(long long idx, std::string comment)
{
    return change(idx, [&comment](SlideRecord& slide) { slide.comment = std::move(comment); });
}

bool Show::set_font_offset(long long idx, int offset)
{
    return change(idx, [offset](SlideRecord& slide) { slide.font_offset = offset; });
}

std::optional<bool> Show::toggle_pin(long long idx)
{
    // Stays empty when change finds no slide, which tells the caller the index was out of range;
    // otherwise it holds the new pin state.
    std::optional<bool> pinned;
    change(idx, [&pinned](SlideRecord& slide) {
        slide.pinned = !slide.pinned;
        pinned = slide.pinned;
    });
    return pinned;
}

// ----- Changing the list --------------------------------------------------------------------------------------------

void Show::set_current_index(long long index)
{
    const Guard guard(m_lock);
    m_current_index = clamp_index(index, m_slides.size());
}

void Show::replace(SlideRecords slides, long long index)
{
    const Guard guard(m_lock);
    m_slides = std::move(slides);
    m_current_index = clamp_index(index, m_slides.size());
}

void Show::insert(std::size_t position, SlideRecord slide)
{
    const Guard guard(m_lock);
    // A position past the end appends; the current index is left as it is.
    m_slides.insert(std::min(position, m_slides.size()), std::move(slide));
}

void Show::erase(std::size_t position)
{
    const Guard guard(m_lock);
    if (position >= m_slides.size())
        return;
    m_slides.erase(position);
    // Erasing the last slide while it is current moves the current index down to the new last one,
    // and an emptied show gets 0.
    m_current_index = clamp_index(static_cast<long long>(m_current_index), m_slides.size());
}

bool Show::merge_with_next(std::size_t first)
{
    const Guard guard(m_lock);
    if (first + 1 >= m_slides.size())
        return false;
    // A copy, since it receives the merged values; second stays a reference into the list and is
    // only read before the list changes.
    SlideRecord merged = m_slides[first];
    const SlideRecord& second = m_slides[first + 1];

    // One blank between two non-empty texts, also after closing punctuation ("Bonjour. Au revoir."), so that
    // merged sentences never run together.
    const std::string left = text::trim_right(merged.text);
    const std::string right = text::trim_left(second.text);
    // E.g. "Bonjour.  " and "  Au revoir." give "Bonjour. Au revoir."; when either side is empty
    // after trimming, the other is taken alone with no blank.
    merged.text = !left.empty() && !right.empty() ? left + " " + right : left + right;
    // Comments join with " | " only when both are non-empty, so an empty comment adds no
    // separator.
    merged.comment = !merged.comment.empty() && !second.comment.empty() ? merged.comment + " | " + second.comment
        : !merged.comment.empty()                                       ? merged.comment
                                                                        : second.comment;
    for (const TranslationSlot slot : { TranslationSlot::primary, TranslationSlot::secondary }) {
        merged.translation(slot) = join_translations(merged.translation(slot), second.translation(slot));
        // The status is computed after the translation is joined, since merge_translation_status
        // takes the joined text.
        merged.status(slot)
            = merge_translation_status(merged.status(slot), second.status(slot), merged.translation(slot));
    }
    // The smaller offset wins, e.g. -2 and +1 give -2.
    merged.font_offset = std::min(merged.font_offset, second.font_offset);
    m_slides.set(first, std::move(merged));
    m_slides.erase(first + 1);
    m_current_index = clamp_index(static_cast<long long>(m_current_index), m_slides.size());
    return true;
}

void Show::clear_translations(TranslationSlot slot)
{
    const Guard guard(m_lock);
    m_slides.update_where(
        [slot](const SlideRecord& slide) {
            // A slide is picked only if it has text or a non-empty status in that slot, so
            // update_where copies no chunk when the slot is already clear everywhere.
            return !slide.translation(slot).empty() || slide.status(slot) != TranslationStatus::empty;
        },
        [slot](SlideRecord& slide) {
            // The cleared text gives its memory back: the history keeps the old one.
            std::string().swap(slide.translation(slot));
            slide.status(slot) = TranslationStatus::empty;
        });
}

void Show::reset_font_offsets()
{
    const Guard guard(m_lock);
    // Only slides with a non-zero offset are picked, so a show already at 0 keeps sharing all its
    // chunks.
    m_slides.update_where([](const SlideRecord& slide) { return slide.font_offset != 0; },
        [](SlideRecord& slide) { slide.font_offset = 0; });
}

// ----- Undo ---------------------------------------------------------------------------------------------------------

ShowSnapshot Show::snapshot(std::string projection_mode) const
{
    const Guard guard(m_lock);
    ShowSnapshot snapshot;
    // Shares chunks with the live list rather than copying texts; metadata stays an empty object.
    snapshot.slides = m_slides;
    snapshot.index = static_cast<long long>(m_current_index);
    snapshot.projection_mode = std::move(projection_mode);
    return snapshot;
}

void Show::push_history(ShowSnapshot snapshot)
{
    {
        const Guard guard(m_lock);
        // The push also drops the oldest entry past the limit and empties the redo list;
        // mark_unsaved runs after the lock is released.
        m_history.push(std::move(snapshot));
    }
    mark_unsaved();
}

// Snapshots share storage with the live list, which a translation worker writes under the lock: a shared chunk is
// cloned before it is written. Taking and dropping snapshots under the same lock keeps that sharing test exact.
std::optional<ShowSnapshot> Show::undo(ShowSnapshot current)
{
    const Guard guard(m_lock);
    return m_history.undo(std::move(current));
}

std::optional<ShowSnapshot> Show::redo(ShowSnapshot current)
{
    const Guard guard(m_lock);
    return m_history.redo(std::move(current));
}

void Show::clear_history()
{
    {
        const Guard guard(m_lock);
        m_history.clear();
    }
    // bump runs once the lock is released.
    bump();
}

} // namespace vormelle
