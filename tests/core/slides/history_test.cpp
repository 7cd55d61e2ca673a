#include "core/slides/history.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    ShowSnapshot numbered_snapshot(long long index)
    {
        ShowSnapshot snapshot;
        snapshot.subtitles.assign({ "slide " + std::to_string(index) });
        snapshot.index = index;
        return snapshot;
    }

    TEST(HistoryStack, KeepsAtMostTheLimitAndDropsTheOldest)
    {
        HistoryStack stack(80);
        for (long long i = 0; i < 81; ++i)
            stack.push(numbered_snapshot(i));
        EXPECT_EQ(stack.undo_count(), 80U);
        long long oldest = -1;
        ShowSnapshot current = numbered_snapshot(100);
        while (auto previous = stack.undo(current)) {
            oldest = previous->index;
            current = *previous;
        }
        EXPECT_EQ(oldest, 1) << "the first snapshot fell off";
        EXPECT_EQ(stack.redo_count(), 80U);
    }

    TEST(HistoryStack, UndoAndRedoExchangeTheCurrentSnapshot)
    {
        HistoryStack stack(5);
        EXPECT_FALSE(stack.undo(numbered_snapshot(9)));
        EXPECT_FALSE(stack.redo(numbered_snapshot(9)));
        EXPECT_EQ(stack.redo_count(), 0U) << "an empty undo changes nothing";

        stack.push(numbered_snapshot(1));
        const auto undone = stack.undo(numbered_snapshot(2));
        ASSERT_TRUE(undone);
        EXPECT_EQ(undone->index, 1);
        EXPECT_TRUE(stack.can_redo());
        EXPECT_FALSE(stack.can_undo());

        const auto redone = stack.redo(numbered_snapshot(1));
        ASSERT_TRUE(redone);
        EXPECT_EQ(redone->index, 2);
        EXPECT_TRUE(stack.can_undo());

        stack.undo(numbered_snapshot(2));
        stack.push(numbered_snapshot(3));
        EXPECT_FALSE(stack.can_redo()) << "a new edit empties the redo list";
        stack.clear();
        EXPECT_EQ(stack.undo_count() + stack.redo_count(), 0U);
        EXPECT_EQ(HistoryStack(0).limit(), 1U);
    }

    TEST(HistoryStack, StoredSnapshotsDoNotChangeWithTheCaller)
    {
        HistoryStack stack;
        ShowSnapshot snapshot = numbered_snapshot(0);
        stack.push(snapshot);
        snapshot.subtitles.set(0, "changed after push");
        const auto previous = stack.undo(snapshot);
        ASSERT_TRUE(previous);
        EXPECT_EQ(previous->subtitles[0], "slide 0");
    }

    TEST(ShowSnapshotJson, RoundTripsTheMapForm)
    {
        ShowSnapshot snapshot;
        snapshot.subtitles.assign({ "A", "B" });
        snapshot.slide_ids.assign({ "id1", "id2" });
        snapshot.translations.assign({ "a", "" });
        snapshot.secondary_translations.assign({ "", "b" });
        snapshot.translation_status_1.assign({ TranslationStatus::validated, TranslationStatus::empty });
        snapshot.translation_status_2.assign({ TranslationStatus::empty, TranslationStatus::locked });
        snapshot.comments = SharedList<std::string>(std::vector<std::string> { "c", "" });
        snapshot.slide_font_size_offsets.assign({ 4, -2 });
        snapshot.index = 1;
        snapshot.pins = { 0 };
        snapshot.projection_mode = "original_translation";

        const nlohmann::ordered_json json = snapshot_to_json(snapshot);
        EXPECT_EQ(json["translation_status_2"], nlohmann::json({ "empty", "locked" }));
        EXPECT_EQ(json["metadata"], nlohmann::json::object());
        const ShowSnapshot back = snapshot_from_json(json);
        EXPECT_EQ(snapshot_to_json(back), json);
    }

    TEST(ShowSnapshotJson, ReadsBadValuesLeniently)
    {
        testing::LogCapture logs;
        const nlohmann::json json = nlohmann::json::parse(R"({
            "subtitles": ["A", 3, null],
            "translation_status_1": ["approved", "machine", 4],
            "slide_font_size_offsets": [2.9, "x", "-3"],
            "index": "one",
            "pins": [2, "3", 1.5, 0, 2],
            "projection_mode": 7
        })");
        const ShowSnapshot snapshot = snapshot_from_json(json);
        EXPECT_EQ(snapshot.subtitles.to_vector(), (std::vector<std::string> { "A", "", "" }));
        EXPECT_EQ(snapshot.translation_status_1.to_vector(),
            (std::vector<TranslationStatus> {
                TranslationStatus::empty, TranslationStatus::machine, TranslationStatus::empty }));
        EXPECT_EQ(snapshot.slide_font_size_offsets.to_vector(), (std::vector<int> { 2, 0, -3 }));
        EXPECT_EQ(snapshot.index, 0);
        EXPECT_EQ(snapshot.pins, (std::vector<int> { 0, 2 }));
        EXPECT_FALSE(snapshot.comments.has_value());
        EXPECT_EQ(snapshot.projection_mode, "original");
        EXPECT_TRUE(logs.contains("WARNING show_control: Ignoring invalid pinned slide value \"3\""));
        EXPECT_TRUE(logs.contains("Ignoring invalid pinned slide value 1.5"));
        EXPECT_NO_THROW(snapshot_from_json(nlohmann::json::array()));
        EXPECT_NO_THROW(snapshot_from_json(nlohmann::json::parse(R"({"pins": 5, "index": 1e300})")));
    }

} // namespace
} // namespace vormelle
