/*
 * Checks the bounded undo/redo stack of show snapshots and the JSON form of a snapshot. Each undo
 * or redo call takes the caller's current snapshot and returns the one to restore, moving the
 * current one onto the opposite list. The stack tests tag snapshots by number and follow them
 * through these exchanges. The JSON tests round-trip a full snapshot, then feed wrongly typed
 * values to confirm the reader substitutes defaults and logs warnings rather than throwing.
 */
#include "core/slides/history.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    // The number is both the slide text and the snapshot index, so the index tells which snapshot
    // came back.
    ShowSnapshot numbered_snapshot(long long index)
    {
        return snapshot_of_texts({ "slide " + std::to_string(index) }, index);
    }

    TEST(HistoryStack, KeepsAtMostTheLimitAndDropsTheOldest)
    {
        // 81 pushes into a limit of 80 evict snapshot 0 and keep 1 to 80.
        HistoryStack stack(80);
        for (long long i = 0; i < 81; ++i)
            stack.push(numbered_snapshot(i));
        EXPECT_EQ(stack.undo_count(), 80U);
        long long oldest = -1;
        ShowSnapshot current = numbered_snapshot(100);
        // Each undo moves the current snapshot onto the redo list, and the returned one becomes
        // current. The loop ends when undo returns nothing, after 80 steps, leaving 80 entries to
        // redo.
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
        // Undo and redo on empty lists return nothing, and must not store the snapshot they were
        // given.
        EXPECT_FALSE(stack.undo(numbered_snapshot(9)));
        EXPECT_FALSE(stack.redo(numbered_snapshot(9)));
        EXPECT_EQ(stack.redo_count(), 0U) << "an empty undo changes nothing";

        stack.push(numbered_snapshot(1));
        // Undoing with snapshot 2 as current returns 1 and keeps 2 for redo, which is why the
        // following redo returns index 2.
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
        // Pushing after an undo starts a new branch of edits.
        stack.push(numbered_snapshot(3));
        EXPECT_FALSE(stack.can_redo()) << "a new edit empties the redo list";
        stack.clear();
        EXPECT_EQ(stack.undo_count() + stack.redo_count(), 0U);
        // A limit of zero is raised to one.
        EXPECT_EQ(HistoryStack(0).limit(), 1U);
    }

    TEST(HistoryStack, StoredSnapshotsDoNotChangeWithTheCaller)
    {
        HistoryStack stack;
        ShowSnapshot snapshot = numbered_snapshot(0);
        stack.push(snapshot);
        // This edit happens after the push, so the stored snapshot must not see it.
        snapshot.slides.set(0, new_slide_record("changed after push"));
        const auto previous = stack.undo(snapshot);
        ASSERT_TRUE(previous);
        EXPECT_EQ(previous->slides[0].text, "slide 0");
    }

    TEST(ShowSnapshotJson, RoundTripsTheMapForm)
    {
        ShowSnapshot snapshot;
        SlideRecord first = new_slide_record("A");
        first.id = "id1";
        first.translation_1 = "a";
        first.status_1 = TranslationStatus::validated;
        first.comment = "c";
        first.font_offset = 4;
        first.pinned = true;
        SlideRecord second = new_slide_record("B");
        second.id = "id2";
        second.translation_2 = "b";
        second.status_2 = TranslationStatus::locked;
        second.font_offset = -2;
        snapshot.slides.assign({ first, second });
        snapshot.index = 1;
        snapshot.projection_mode = "original_translation";

        // The JSON form is column-wise, with one array per slide field. Pins are stored as slide
        // indexes, so the pinned first slide gives [0], and metadata is an empty object when none
        // is set.
        const nlohmann::ordered_json json = snapshot_to_json(snapshot);
        EXPECT_EQ(json["translation_status_2"], nlohmann::ordered_json::array({ "empty", "locked" }));
        EXPECT_EQ(json["metadata"], nlohmann::ordered_json::object());
        EXPECT_EQ(json["pins"], nlohmann::ordered_json::array({ 0 }));
        const ShowSnapshot back = snapshot_from_json(json);
        EXPECT_EQ(back.slides, snapshot.slides);
        // Serialising the read-back snapshot must give the same JSON, so no field is lost in
        // either direction.
        EXPECT_EQ(snapshot_to_json(back), json);
    }

    TEST(ShowSnapshotJson, ReadsBadValuesLeniently)
    {
        testing::LogCapture logs;
        // Every column holds wrongly typed or unknown values, and slide_ids is shorter than the
        // slide count.
        const nlohmann::json json = nlohmann::json::parse(R"({
            "subtitles": ["A", 3, null],
            "translation_status_1": ["approved", "machine", 4],
            "slide_font_size_offsets": [2.9, "x", "-3"],
            "index": "one",
            "slide_ids": ["id0"],
            "pins": [2, "3", 1.5, 0, 2, 9],
            "projection_mode": 7
        })");
        // Three slides, as many as there are subtitles. Columns shorter than that are filled with
        // defaults.
        const ShowSnapshot snapshot = snapshot_from_json(json);
        ASSERT_EQ(snapshot.slides.size(), 3U);
        // Collects one member, given as a pointer to member, from every slide in order.
        const auto field = [&snapshot](auto member) {
            std::vector<std::decay_t<decltype(SlideRecord {}.*member)>> values;
            snapshot.slides.for_each([&](std::size_t, const SlideRecord& slide) { values.push_back(slide.*member); });
            return values;
        };
        // Non-string texts become empty, and unknown statuses such as "approved" or 4 become
        // empty. For offsets, 2.9 truncates to 2, "x" gives 0, and the string "-3" is read as -3.
        EXPECT_EQ(field(&SlideRecord::text), (std::vector<std::string> { "A", "", "" }));
        EXPECT_EQ(field(&SlideRecord::status_1),
            (std::vector<TranslationStatus> {
                TranslationStatus::empty, TranslationStatus::machine, TranslationStatus::empty }));
        EXPECT_EQ(field(&SlideRecord::font_offset), (std::vector<int> { 2, 0, -3 }));
        EXPECT_EQ(field(&SlideRecord::comment), (std::vector<std::string> { "", "", "" }));
        const auto ids = field(&SlideRecord::id);
        EXPECT_EQ(ids[0], "id0");
        EXPECT_FALSE(ids[1].empty()) << "a slide without a stored id gets a fresh one";
        EXPECT_NE(ids[1], ids[2]);
        // A non-numeric index falls back to 0, and a non-string projection mode falls back to
        // "original".
        EXPECT_EQ(snapshot.index, 0);
        // Pins come out sorted with the duplicate 2 kept once. The string "3" and the fraction 1.5
        // are rejected with a warning.
        EXPECT_EQ(snapshot.pins(), (std::vector<int> { 0, 2 })) << "a pin outside the show pins nothing";
        EXPECT_EQ(snapshot.projection_mode, "original");
        EXPECT_TRUE(logs.contains("WARNING show_control: Ignoring invalid pinned slide value \"3\""));
        EXPECT_TRUE(logs.contains("Ignoring invalid pinned slide value 1.5"));
        // A document that is not an object, a pins value that is not an array, and an index far
        // beyond any integer must all be read without throwing.
        EXPECT_NO_THROW(snapshot_from_json(nlohmann::json::array()));
        EXPECT_NO_THROW(snapshot_from_json(nlohmann::json::parse(R"({"pins": 5, "index": 1e300})")));
    }

} // namespace
} // namespace vormelle
