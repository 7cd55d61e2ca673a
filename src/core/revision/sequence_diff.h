#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vormelle::revision {

// One element kept by a difference: its position in the old sequence and in the new one.
using MatchedPair = std::pair<std::size_t, std::size_t>;

// The longest run of elements the two sequences share in order, as the pairs of positions that match, ascending in
// both. Myers' O(ND) algorithm in its linear-space form (the middle snake, split and recurse): time grows with the
// length times the number of differences, memory with the length only, so a 3,000-slide show with a few hundred
// changed slides aligns in milliseconds. Elements are compared as numbers; callers give equal texts equal numbers.
std::vector<MatchedPair> longest_common_subsequence(
    const std::vector<std::uint32_t>& old_items, const std::vector<std::uint32_t>& new_items);

} // namespace vormelle::revision
