/*
 * Keeps two translation lists, primary and secondary, behind one recursive mutex, with index-safe
 * access and editing. Every public method takes the lock for its whole body. The private static
 * helpers turn a signed index into a list position and merge two neighbouring entries, and they
 * assume the caller already holds the lock. The two lists are edited together by init, merge,
 * delete, add-empty and align, and separately by the single-list setters and inserts. Any length
 * difference between the lists therefore comes from how the caller uses those single-list calls.
 */
#include "translation/translation_store.h"

#include <algorithm>

namespace vormelle {

using Guard = std::scoped_lock<std::recursive_mutex>;

// The negative test comes first, so the unsigned cast only ever sees a non-negative value. With a
// list of 3, index 2 gives 2, while 3 or -1 gives nullopt.
std::optional<std::size_t> TranslationStore::position(const Lists& list, long long index)
{
    if (index < 0 || static_cast<unsigned long long>(index) >= list.size())
        return std::nullopt;
    return static_cast<std::size_t>(index);
}

// Clamps rather than rejects, so any index gives a valid insert point. With a list of 3, -5 gives
// 0, 2 gives 2, and both 3 and 10 give 3, which appends.
std::size_t TranslationStore::insert_position(const Lists& list, long long index)
{
    if (index <= 0)
        return 0;
    return std::min(static_cast<std::size_t>(index), list.size());
}

// Does nothing when index is the last entry or past it. Merging ["a","b"] gives "a\nb",
// ["a\n","b"] gives "a\nb", and ["","b"] gives "b".
void TranslationStore::merge_in(Lists& list, std::size_t index)
{
    if (index + 1 >= list.size())
        return;
    // The left text is copied and the right one is fully read before set() and erase() change the
    // list.
    std::string merged = list[index];
    const std::string& right = list[index + 1];
    if (!merged.empty() && !right.empty() && !merged.ends_with('\n'))
        merged += '\n';
    merged += right;
    list.set(index, std::move(merged));
    list.erase(index + 1);
}

// Both lists are rebuilt under one lock hold, so another thread never sees only one of them
// resized.
void TranslationStore::init_translations_from_subtitles(std::size_t slide_count)
{
    const Guard guard(m_lock);
    m_translations = Lists(slide_count, std::string());
    m_secondary_translations = Lists(slide_count, std::string());
}

std::string TranslationStore::get_translation(long long index) const
{
    const Guard guard(m_lock);
    // An index out of range and a stored empty text both give "", so a caller cannot tell them
    // apart.
    const auto at = position(m_translations, index);
    return at ? m_translations[*at] : std::string();
}

std::string TranslationStore::get_secondary_translation(long long index) const
{
    const Guard guard(m_lock);
    const auto at = position(m_secondary_translations, index);
    return at ? m_secondary_translations[*at] : std::string();
}

void TranslationStore::set_translation(long long index, std::string text)
{
    const Guard guard(m_lock);
    // An out-of-range index is dropped silently; the list never grows here.
    if (const auto at = position(m_translations, index))
        m_translations.set(*at, std::move(text));
}

void TranslationStore::set_secondary_translation(long long index, std::string text)
{
    const Guard guard(m_lock);
    if (const auto at = position(m_secondary_translations, index))
        m_secondary_translations.set(*at, std::move(text));
}

void TranslationStore::merge_translation(long long index)
{
    const Guard guard(m_lock);
    // Only negative indexes are rejected here; merge_in itself ignores indexes at or past the last
    // entry. Each list is checked against its own length, so with unequal lengths one list may
    // merge while the other does not.
    if (index < 0)
        return;
    merge_in(m_translations, static_cast<std::size_t>(index));
    merge_in(m_secondary_translations, static_cast<std::size_t>(index));
}

void TranslationStore::delete_translation(long long index)
{
    const Guard guard(m_lock);
    // Each list is bounds-checked against its own size.
    if (const auto at = position(m_translations, index))
        m_translations.erase(*at);
    if (const auto at = position(m_secondary_translations, index))
        m_secondary_translations.erase(*at);
}

void TranslationStore::add_empty_translation(long long index)
{
    const Guard guard(m_lock);
    // Each list gets its own clamped position, so for lists of unequal length the same index can
    // land in different places.
    m_translations.insert(insert_position(m_translations, index), std::string());
    m_secondary_translations.insert(insert_position(m_secondary_translations, index), std::string());
}

void TranslationStore::insert_translation(long long index, std::string value)
{
    const Guard guard(m_lock);
    // Only the primary list grows; keeping the secondary list aligned is up to the caller.
    m_translations.insert(insert_position(m_translations, index), std::move(value));
}

void TranslationStore::insert_secondary_translation(long long index, std::string value)
{
    const Guard guard(m_lock);
    m_secondary_translations.insert(insert_position(m_secondary_translations, index), std::move(value));
}

std::vector<std::string> TranslationStore::get_all_translations() const
{
    const Guard guard(m_lock);
    return m_translations.to_vector();
}

std::vector<std::string> TranslationStore::get_all_secondary_translations() const
{
    const Guard guard(m_lock);
    return m_secondary_translations.to_vector();
}

void TranslationStore::set_all_translations(const std::vector<std::string>& values)
{
    const Guard guard(m_lock);
    // Replaces the whole list without comparing its length to the secondary list.
    m_translations.assign(values);
}

void TranslationStore::set_all_secondary_translations(const std::vector<std::string>& values)
{
    const Guard guard(m_lock);
    m_secondary_translations.assign(values);
}

TranslationStore::Lists TranslationStore::translation_list() const
{
    const Guard guard(m_lock);
    return m_translations;
}

TranslationStore::Lists TranslationStore::secondary_translation_list() const
{
    const Guard guard(m_lock);
    return m_secondary_translations;
}

void TranslationStore::set_translation_lists(Lists translations, Lists secondary_translations)
{
    const Guard guard(m_lock);
    // Both lists are swapped in under a single lock hold, so readers see either the old pair or
    // the new one.
    m_translations = std::move(translations);
    m_secondary_translations = std::move(secondary_translations);
}

void TranslationStore::align_to_count(long long count)
{
    const Guard guard(m_lock);
    // A count of zero or below empties both lists. With count 5 and 3 entries, two "" entries are
    // appended; with count 2, the last entry is dropped.
    const std::size_t target = count <= 0 ? 0 : static_cast<std::size_t>(count);
    m_translations.resize(target, std::string());
    m_secondary_translations.resize(target, std::string());
}

std::size_t TranslationStore::translation_count() const
{
    const Guard guard(m_lock);
    return m_translations.size();
}

std::size_t TranslationStore::secondary_translation_count() const
{
    const Guard guard(m_lock);
    return m_secondary_translations.size();
}

} // namespace vormelle
