/*
 * Checks SharedList, a list whose copies share chunks of storage yet must behave as independent
 * values. Each test edits one list and compares it, and its earlier copies, against plain vectors.
 * This covers single edits, a long random sequence of operations, resize, indexed iteration and
 * equality. The last test bounds the chunk count and checks that a write to one list never shows
 * through in its copies.
 */
#include "core/slides/shared_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vormelle {
namespace {

    // Every element is distinct, so a misplaced or stale element shows up in a comparison.
    std::vector<std::string> numbered(std::size_t count)
    {
        std::vector<std::string> values;
        for (std::size_t i = 0; i < count; ++i)
            values.push_back("text " + std::to_string(i));
        return values;
    }

    TEST(SharedList, CopiesBehaveAsDeepCopies)
    {
        // The edits include one insert and one erase, so the original returns to 300 elements
        // while its contents differ.
        SharedList<std::string> original(numbered(300));
        const SharedList<std::string> copy = original;
        original.set(5, "changed");
        original.insert(100, "inserted");
        original.erase(250);
        EXPECT_EQ(copy[5], "text 5");
        EXPECT_EQ(copy[100], "text 100");
        EXPECT_EQ(copy.size(), 300U);
        EXPECT_EQ(copy.to_vector(), numbered(300));
        EXPECT_EQ(original[5], "changed");
        EXPECT_EQ(original[100], "inserted");
        EXPECT_EQ(original.size(), 300U);
    }

    // Random operations on a list, its copies and a plain vector model must always agree.
    TEST(SharedList, MatchesAVectorUnderRandomOperations)
    {
        // The fixed seed makes the run repeatable. Values 0 to 2 insert (3 in 8), 3 erases, 4
        // sets, 5 resizes, 6 updates matching values, and 7 sometimes keeps a copy.
        std::mt19937 random(1234);
        SharedList<int> list;
        std::vector<int> model;
        std::vector<std::pair<SharedList<int>, std::vector<int>>> kept;
        for (int step = 0; step < 20000; ++step) {
            const int operation = static_cast<int>(random() % 8);
            const std::size_t size = model.size();
            // An empty list always inserts, because the other operations need an existing index.
            if (operation <= 2 || size == 0) {
                // The position ranges over 0 to size inclusive, so appending at the end is
                // exercised too.
                const std::size_t at = size == 0 ? 0 : random() % (size + 1);
                list.insert(at, step);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), step);
            } else if (operation == 3) {
                const std::size_t at = random() % size;
                list.erase(at);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            } else if (operation == 4) {
                const std::size_t at = random() % size;
                list.set(at, -step);
                model[at] = -step;
            } else if (operation == 5) {
                // The target reaches up to size + 69, so resize both shrinks and grows the list.
                const std::size_t target = random() % (size + 70);
                list.resize(target, 7);
                model.resize(target, 7);
            } else if (operation == 6) {
                const int divisor = static_cast<int>(random() % 5) + 2;
                const auto wanted = [divisor](int value) { return value % divisor == 0; };
                // Adding 1000003 shifts each value's remainders, so later passes with other
                // divisors match different elements.
                list.update_where(wanted, [](int& value) { value += 1000003; });
                for (int& value : model) {
                    if (wanted(value))
                        value += 1000003;
                }
            } else if (step % 50 == 0) {
                // Copies are kept only on steps that are multiples of 50 and draw operation 7. At
                // the end each copy must still equal the model saved with it, despite the later
                // edits to the list.
                kept.emplace_back(list, model);
            }
            ASSERT_EQ(list.size(), model.size());
        }
        EXPECT_EQ(list.to_vector(), model);
        for (std::size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(list[i], model[i]) << i;
        for (const auto& [copy, expected] : kept)
            EXPECT_EQ(copy.to_vector(), expected);
    }

    TEST(SharedList, ResizeForEachAndEquality)
    {
        SharedList<int> list(200, 1);
        EXPECT_EQ(list.size(), 200U);
        list.resize(3, 0);
        EXPECT_EQ(list.to_vector(), (std::vector<int> { 1, 1, 1 }));
        list.resize(5, 9);
        std::vector<std::size_t> indexes;
        int sum = 0;
        list.for_each([&](std::size_t index, int value) {
            indexes.push_back(index);
            sum += value;
        });
        EXPECT_EQ(indexes, (std::vector<std::size_t> { 0, 1, 2, 3, 4 }));
        // Growing from 3 to 5 fills with 9 while the earlier shrink ignored its fill value, giving
        // 1 + 1 + 1 + 9 + 9 = 21.
        EXPECT_EQ(sum, 21);
        EXPECT_EQ(list, SharedList<int>(std::vector<int> { 1, 1, 1, 9, 9 }));
        EXPECT_FALSE(list == SharedList<int>(std::vector<int> { 1, 1, 1, 9 }));
        list.clear();
        EXPECT_TRUE(list.empty());
        list.push_back(4);
        EXPECT_EQ(list[0], 4);
    }

    TEST(SharedList, CopiesShareChunksUntilWritten)
    {
        SharedList<std::string> list(numbered(5000));
        // At most 5000 / max_chunk + 1 chunks, so building from a vector packs the chunks nearly
        // full.
        EXPECT_LE(list.chunk_count(), 5000 / SharedList<std::string>::max_chunk + 1);
        // The 80 copies are made before the write, and none of them may see "x".
        std::vector<SharedList<std::string>> copies(80, list);
        list.set(10, "x");
        for (const auto& copy : copies)
            EXPECT_EQ(copy[10], "text 10");
    }

} // namespace
} // namespace vormelle
