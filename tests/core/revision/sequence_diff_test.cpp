/*
 * Checks longest_common_subsequence in two ways: small cases with a known match count, and 300
 * random pairs where the second sequence is an edited copy of the first, measured against a
 * quadratic table. Each result must also be a real matching, so a list of the right size whose
 * pairs cross or repeat still fails.
 */
#include "core/revision/sequence_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace vormelle::revision {
namespace {

    // The length of a longest common subsequence by the textbook table, to hold the fast algorithm to.
    std::size_t reference_length(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
    {
        // Cell [i][j] holds the common length of the first i items of a and the first j of b, and
        // row and column 0 stay zero for empty prefixes. Example: a = {1,2}, b = {2,1} gives
        // [1][2] = 1, [2][1] = 1 and [2][2] = max(1, 1) = 1.
        std::vector<std::vector<std::size_t>> table(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
        for (std::size_t i = 1; i <= a.size(); ++i) {
            for (std::size_t j = 1; j <= b.size(); ++j) {
                table[i][j]
                    = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1 : std::max(table[i - 1][j], table[i][j - 1]);
            }
        }
        return table[a.size()][b.size()];
    }

    void expect_valid_matching(
        const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, const std::vector<MatchedPair>& pairs)
    {
        // ASSERT returns from this helper before a bad index reads a or b. The order check starts
        // at k = 1 because it compares each pair with the one before.
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            ASSERT_LT(pairs[k].first, a.size());
            ASSERT_LT(pairs[k].second, b.size());
            EXPECT_EQ(a[pairs[k].first], b[pairs[k].second]);
            if (k > 0) {
                EXPECT_LT(pairs[k - 1].first, pairs[k].first);
                EXPECT_LT(pairs[k - 1].second, pairs[k].second);
            }
        }
    }

    TEST(SequenceDiff, SmallCases)
    {
        struct Case {
            std::vector<std::uint32_t> a;
            std::vector<std::uint32_t> b;
            std::size_t length;
        };
        // Only the count is fixed, because several matchings can be optimal. With the two blocks
        // swapped, pairs cannot cross, so only one block of 3 can match.
        const std::vector<Case> cases {
            { {}, {}, 0 },
            { { 1, 2, 3 }, {}, 0 },
            { {}, { 1, 2 }, 0 },
            { { 1, 2, 3 }, { 1, 2, 3 }, 3 },
            { { 1, 2, 3 }, { 4, 5, 6 }, 0 },
            { { 1, 2, 3, 4 }, { 1, 9, 3, 4 }, 3 }, // one replaced
            { { 1, 2, 3, 4 }, { 1, 3, 4 }, 3 }, // one deleted
            { { 1, 3, 4 }, { 1, 2, 3, 4 }, 3 }, // one inserted
            { { 1, 2, 3, 4, 5, 6 }, { 4, 5, 6, 1, 2, 3 }, 3 }, // two blocks swapped
            { { 7, 7, 7, 7 }, { 7, 7 }, 2 }, // repeats
            { { 1, 2, 1, 2, 1 }, { 2, 1, 2, 1, 2 }, 4 },
        };
        for (const auto& c : cases) {
            const auto pairs = longest_common_subsequence(c.a, c.b);
            EXPECT_EQ(pairs.size(), c.length);
            expect_valid_matching(c.a, c.b, pairs);
        }
    }

    TEST(SequenceDiff, AgreesWithTheTableOnRandomEdits)
    {
        std::mt19937 random(20261218);
        for (int round = 0; round < 300; ++round) {
            // Sizes run from 0 to 59, so empty sequences are drawn as well.
            const std::size_t size = random() % 60;
            const std::uint32_t alphabet = 2 + random() % 12; // small alphabets repeat a lot
            std::vector<std::uint32_t> a(size);
            for (auto& item : a) {
                item = random() % alphabet;
            }
            std::vector<std::uint32_t> b;
            for (const auto item : a) {
                // For each item of a, roll 0 drops it, roll 1 inserts a random value before it,
                // roll 2 replaces it, and rolls 3 to 9 copy it unchanged.
                const auto roll = random() % 10;
                if (roll == 0) {
                    continue; // deleted
                }
                if (roll == 1) {
                    b.push_back(random() % alphabet); // inserted before
                }
                b.push_back(roll == 2 ? random() % alphabet : item);
            }
            const auto pairs = longest_common_subsequence(a, b);
            // The round number in the message lets a failure be replayed from the fixed seed.
            EXPECT_EQ(pairs.size(), reference_length(a, b)) << "round " << round;
            expect_valid_matching(a, b, pairs);
        }
    }

} // namespace
} // namespace vormelle::revision
