#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace vormelle {

// A list with value semantics whose copies share storage until one of them writes.
//
// The elements sit in chunks of at most `max_chunk` elements, each behind a shared pointer. Copying the list copies
// only the chunk pointers (about one pointer per 64 elements); writing through one copy first clones the single
// chunk it touches if another copy still uses it. Undo snapshots of a whole show therefore cost a few kilobytes
// each instead of a copy of every text, and still behave exactly like deep copies.
//
// Cost: reading element i is O(log chunks); a write, insertion or removal clones at most one chunk (O(64)) and
// insertion or removal also renumbers the chunk starts (O(chunks)).
//
// Thread safety is that of a std::vector: one writer or many readers per list object. Distinct list objects that
// share chunks may be used from different threads, because a shared chunk is never written in place.
template <typename T> class SharedList {
public:
    static constexpr std::size_t max_chunk = 64;

    SharedList() = default;
    explicit SharedList(const std::vector<T>& values) { assign(values); }
    SharedList(std::size_t count, const T& fill) { resize(count, fill); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    const T& operator[](std::size_t index) const
    {
        const std::size_t chunk = chunk_of(index);
        return (*m_chunks[chunk])[index - m_starts[chunk]];
    }

    void set(std::size_t index, T value)
    {
        const std::size_t chunk = chunk_of(index);
        writable(chunk)[index - m_starts[chunk]] = std::move(value);
    }

    void insert(std::size_t index, T value)
    {
        if (m_chunks.empty()) {
            m_chunks.push_back(std::make_shared<std::vector<T>>());
            m_starts.push_back(0);
        }
        // An index at the end goes into the last chunk.
        const std::size_t chunk = index >= m_size ? m_chunks.size() - 1 : chunk_of(index);
        std::vector<T>& elements = writable(chunk);
        const std::size_t offset = std::min(index - m_starts[chunk], elements.size());
        elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(offset), std::move(value));
        ++m_size;
        if (elements.size() > max_chunk) {
            const std::size_t half = elements.size() / 2;
            auto upper = std::make_shared<std::vector<T>>(
                std::make_move_iterator(elements.begin() + static_cast<std::ptrdiff_t>(half)),
                std::make_move_iterator(elements.end()));
            elements.resize(half);
            m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(upper));
            m_starts.insert(m_starts.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, 0);
        }
        renumber(chunk);
    }

    void push_back(T value) { insert(m_size, std::move(value)); }

    void erase(std::size_t index)
    {
        const std::size_t chunk = chunk_of(index);
        std::vector<T>& elements = writable(chunk);
        elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(index - m_starts[chunk]));
        --m_size;
        if (elements.empty()) {
            m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(chunk));
            m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(chunk));
        }
        renumber(chunk);
    }

    // Cuts the tail or pads it with `fill`.
    void resize(std::size_t count, const T& fill)
    {
        while (m_size > count) {
            const std::size_t last = m_chunks.size() - 1;
            const std::size_t excess = std::min(m_size - count, m_chunks[last]->size());
            if (excess == m_chunks[last]->size()) {
                m_chunks.pop_back();
                m_starts.pop_back();
            } else {
                std::vector<T>& elements = writable(last);
                elements.resize(elements.size() - excess);
            }
            m_size -= excess;
        }
        while (m_size < count) {
            if (m_chunks.empty() || m_chunks.back()->size() >= max_chunk) {
                m_starts.push_back(m_size);
                m_chunks.push_back(std::make_shared<std::vector<T>>());
                m_chunks.back()->reserve(max_chunk);
            }
            std::vector<T>& elements = writable(m_chunks.size() - 1);
            const std::size_t added = std::min(count - m_size, max_chunk - elements.size());
            elements.insert(elements.end(), added, fill);
            m_size += added;
        }
    }

    void clear()
    {
        m_chunks.clear();
        m_starts.clear();
        m_size = 0;
    }

    void assign(const std::vector<T>& values)
    {
        clear();
        for (std::size_t start = 0; start < values.size(); start += max_chunk) {
            const std::size_t end = std::min(values.size(), start + max_chunk);
            m_chunks.push_back(std::make_shared<std::vector<T>>(values.begin() + static_cast<std::ptrdiff_t>(start),
                values.begin() + static_cast<std::ptrdiff_t>(end)));
            m_starts.push_back(start);
        }
        m_size = values.size();
    }

    std::vector<T> to_vector() const
    {
        std::vector<T> values;
        values.reserve(m_size);
        for (const auto& chunk : m_chunks)
            values.insert(values.end(), chunk->begin(), chunk->end());
        return values;
    }

    // Calls `visit(index, element)` for every element in order, without the per-element lookup of operator[].
    template <typename Visitor> void for_each(Visitor&& visit) const
    {
        std::size_t index = 0;
        for (const auto& chunk : m_chunks) {
            for (const T& element : *chunk)
                visit(index++, element);
        }
    }

    // Applies `update` to every element that `wanted` picks. A chunk is copied (once) only when one of its elements
    // changes, and elements are changed where they lie, so a change to the whole show costs one copy of it.
    template <typename Wanted, typename Update> void update_where(Wanted&& wanted, Update&& update)
    {
        for (std::size_t chunk = 0; chunk < m_chunks.size(); ++chunk) {
            if (std::none_of(m_chunks[chunk]->begin(), m_chunks[chunk]->end(), wanted))
                continue;
            for (T& element : writable(chunk)) {
                if (wanted(std::as_const(element)))
                    update(element);
            }
        }
    }

    // Calls `visit(element)` in order until it returns false.
    template <typename Visitor> void visit_while(Visitor&& visit) const
    {
        for (const auto& chunk : m_chunks) {
            for (const T& element : *chunk) {
                if (!visit(element))
                    return;
            }
        }
    }

    friend bool operator==(const SharedList& left, const SharedList& right)
    {
        if (left.m_size != right.m_size)
            return false;
        for (std::size_t index = 0; index < left.m_size; ++index) {
            if (!(left[index] == right[index]))
                return false;
        }
        return true;
    }

    // How many chunks hold the elements (for measurements).
    std::size_t chunk_count() const { return m_chunks.size(); }

private:
    std::size_t chunk_of(std::size_t index) const
    {
        const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), index);
        return static_cast<std::size_t>(after - m_starts.begin()) - 1;
    }

    std::vector<T>& writable(std::size_t chunk)
    {
        if (m_chunks[chunk].use_count() > 1 || always_clone) {
            m_chunks[chunk] = std::make_shared<std::vector<T>>(*m_chunks[chunk]);
        } else {
            // The last other owner may have let go on another thread: order its earlier reads of the chunk before
            // our write (its release was the reference-count decrement).
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *m_chunks[chunk];
    }

#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer does not model the fence above and would report a copy released on another thread as a race
    // with the in-place write. Under it every write clones its chunk: the same values, only slower.
    static constexpr bool always_clone = true;
#else
    static constexpr bool always_clone = false;
#endif

    void renumber(std::size_t from)
    {
        std::size_t start = from == 0 ? 0 : m_starts[from - 1] + m_chunks[from - 1]->size();
        for (std::size_t chunk = from; chunk < m_chunks.size(); ++chunk) {
            m_starts[chunk] = start;
            start += m_chunks[chunk]->size();
        }
    }

    std::vector<std::shared_ptr<std::vector<T>>> m_chunks;
    // Index of the first element of each chunk; ascending, and every chunk holds at least one element.
    std::vector<std::size_t> m_starts;
    std::size_t m_size = 0;
};

} // namespace vormelle
