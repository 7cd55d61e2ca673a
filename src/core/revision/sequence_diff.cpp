#include "core/revision/sequence_diff.h"

#include <algorithm>

namespace vormelle::revision {

namespace {

    using Items = std::vector<std::uint32_t>;

    // The differ over two whole sequences, working on half-open ranges of both and appending matched pairs in order.
    class Differ {
    public:
        Differ(const Items& a, const Items& b, std::vector<MatchedPair>& out)
            : m_a(a)
            , m_b(b)
            , m_out(out)
        {
        }

        void compare(long a0, long a1, long b0, long b1)
        {
            // The shared head and tail are matches outright; only what lies between needs the search.
            while (a0 < a1 && b0 < b1 && m_a[a0] == m_b[b0]) {
                keep(a0++, b0++);
            }
            long tail = 0;
            while (a0 < a1 - tail && b0 < b1 - tail && m_a[a1 - 1 - tail] == m_b[b1 - 1 - tail]) {
                ++tail;
            }
            if (a0 < a1 - tail && b0 < b1 - tail) {
                split(a0, a1 - tail, b0, b1 - tail);
            }
            for (long k = tail; k > 0; --k) {
                keep(a1 - k, b1 - k);
            }
        }

    private:
        void keep(long a, long b) { m_out.emplace_back(static_cast<std::size_t>(a), static_cast<std::size_t>(b)); }

        // Both ranges are non-empty and differ at both ends. Finds where a shortest edit path crosses its middle
        // by walking from both ends at once, then solves the two halves on their own.
        void split(long a0, long a1, long b0, long b1)
        {
            const long n = a1 - a0;
            const long m = b1 - b0;
            const long max_d = (n + m + 1) / 2;
            const long offset = max_d;
            const long width = 2 * max_d + 2;
            std::vector<long> forward(static_cast<std::size_t>(width), -1);
            std::vector<long> backward(static_cast<std::size_t>(width), -1);
            forward[static_cast<std::size_t>(offset + 1)] = 0;
            backward[static_cast<std::size_t>(offset + 1)] = 0;
            const long delta = n - m;
            // With an odd difference of lengths the forward walk meets the backward one; with an even one the
            // backward walk meets the forward one.
            const bool forward_meets = (delta % 2) != 0;
            long k1_start = 0;
            long k1_end = 0;
            long k2_start = 0;
            long k2_end = 0;
            auto at = [&](std::vector<long>& v, long k) -> long& { return v[static_cast<std::size_t>(offset + k)]; };
            for (long d = 0; d < max_d; ++d) {
                for (long k1 = -d + k1_start; k1 <= d - k1_end; k1 += 2) {
                    long x1 = (k1 == -d || (k1 != d && at(forward, k1 - 1) < at(forward, k1 + 1)))
                        ? at(forward, k1 + 1)
                        : at(forward, k1 - 1) + 1;
                    long y1 = x1 - k1;
                    while (x1 < n && y1 < m && m_a[a0 + x1] == m_b[b0 + y1]) {
                        ++x1;
                        ++y1;
                    }
                    at(forward, k1) = x1;
                    if (x1 > n) {
                        k1_end += 2; // ran off the right edge
                    } else if (y1 > m) {
                        k1_start += 2; // ran off the bottom edge
                    } else if (forward_meets) {
                        const long k2 = delta - k1;
                        if (offset + k2 >= 0 && offset + k2 < width && at(backward, k2) != -1
                            && x1 >= n - at(backward, k2)) {
                            halves(a0, a1, b0, b1, x1, y1);
                            return;
                        }
                    }
                }
                for (long k2 = -d + k2_start; k2 <= d - k2_end; k2 += 2) {
                    long x2 = (k2 == -d || (k2 != d && at(backward, k2 - 1) < at(backward, k2 + 1)))
                        ? at(backward, k2 + 1)
                        : at(backward, k2 - 1) + 1;
                    long y2 = x2 - k2;
                    while (x2 < n && y2 < m && m_a[a1 - 1 - x2] == m_b[b1 - 1 - y2]) {
                        ++x2;
                        ++y2;
                    }
                    at(backward, k2) = x2;
                    if (x2 > n) {
                        k2_end += 2;
                    } else if (y2 > m) {
                        k2_start += 2;
                    } else if (!forward_meets) {
                        const long k1 = delta - k2;
                        if (offset + k1 >= 0 && offset + k1 < width && at(forward, k1) != -1) {
                            const long x1 = at(forward, k1);
                            const long y1 = x1 - k1;
                            if (x1 >= n - x2) {
                                halves(a0, a1, b0, b1, x1, y1);
                                return;
                            }
                        }
                    }
                }
            }
            // Nothing in common: every old element goes, every new one comes.
        }

        void halves(long a0, long a1, long b0, long b1, long x, long y)
        {
            compare(a0, a0 + x, b0, b0 + y);
            compare(a0 + x, a1, b0 + y, b1);
        }

        const Items& m_a;
        const Items& m_b;
        std::vector<MatchedPair>& m_out;
    };

} // namespace

std::vector<MatchedPair> longest_common_subsequence(const Items& old_items, const Items& new_items)
{
    std::vector<MatchedPair> matched;
    matched.reserve(std::min(old_items.size(), new_items.size()));
    Differ(old_items, new_items, matched)
        .compare(0, static_cast<long>(old_items.size()), 0, static_cast<long>(new_items.size()));
    return matched;
}

} // namespace vormelle::revision
