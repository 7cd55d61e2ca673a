/*
 * Drives a FrameEditor against a DisplayState on a 1920 by 1080 display. press decides whether an
 * edit starts. While an edit runs, move changes state.frame in place: the left button drags and
 * the right one resizes. release ends the edit and returns the final frame once, and cancel ends
 * it with no report.
 */
#include "core/projection/frame_editor.h"

#include <gtest/gtest.h>

namespace vormelle::projection {
namespace {

    const DisplaySize kFullHdDisplay { 1920, 1080 };

    // Starts from the initial state, whose frame is visible and unlocked, as press needs.
    DisplayState with_frame(layout::Rect frame)
    {
        DisplayState state = initial_display_state(kFullHdDisplay, "Arial", 40);
        state.frame = frame;
        return state;
    }

    TEST(FrameEditor, PressAndReleaseWithoutMovingReportsTheFrameOnce)
    {
        DisplayState state = with_frame({ 100, 100, 400, 200 });
        FrameEditor editor;
        EXPECT_TRUE(editor.press(MouseButton::left, { 150, 150 }, state));
        EXPECT_EQ(editor.release(state, kFullHdDisplay), (layout::Rect { 100, 100, 400, 200 }));
        // The edit ended at the first release, so a second release reports nothing.
        EXPECT_FALSE(editor.release(state, kFullHdDisplay));
    }

    TEST(FrameEditor, DragFollowsThePointerAndStopsAtTheDisplayEdge)
    {
        DisplayState state = with_frame({ 100, 100, 400, 200 });
        FrameEditor editor;
        ASSERT_TRUE(editor.press(MouseButton::left, { 110, 120 }, state));
        // The pointer moves by (100, 100), and the frame origin follows it from (100, 100) to
        // (200, 200).
        EXPECT_TRUE(editor.move({ 210, 220 }, state, kFullHdDisplay));
        EXPECT_EQ(state.frame, (layout::Rect { 200, 200, 400, 200 }));
        // x would pass the right edge, so the frame stops at 1920 - 400 = 1520, and y keeps 200.
        editor.move({ 5000, 220 }, state, kFullHdDisplay);
        EXPECT_EQ(state.frame, (layout::Rect { 1520, 200, 400, 200 }));
        EXPECT_EQ(editor.release(state, kFullHdDisplay), (layout::Rect { 1520, 200, 400, 200 }));
    }

    TEST(FrameEditor, ResizeKeepsTheMinimumSize)
    {
        DisplayState state = with_frame({ 100, 100, 400, 200 });
        FrameEditor editor;
        ASSERT_TRUE(editor.press(MouseButton::right, { 300, 150 }, state));
        // The expected sizes match the pointer minus the frame origin: 140 - 100 = 40 and 120 -
        // 100 = 20 are raised to the 100 by 50 minimum, and later 700 - 100 = 600 and 400 - 100 =
        // 300 are kept.
        editor.move({ 140, 120 }, state, kFullHdDisplay);
        EXPECT_EQ(state.frame, (layout::Rect { 100, 100, 100, 50 }));
        editor.move({ 700, 400 }, state, kFullHdDisplay);
        EXPECT_EQ(editor.release(state, kFullHdDisplay), (layout::Rect { 100, 100, 600, 300 }));
    }

    struct PressCase {
        const char* name;
        MouseButton button;
        Point pointer;
        bool show_frame;
        bool live_lock;
        bool starts;
    };

    class Presses : public ::testing::TestWithParam<PressCase> { };

    TEST_P(Presses, StartOnlyInsideAVisibleUnlockedFrame)
    {
        DisplayState state = with_frame({ 100, 100, 400, 200 });
        state.show_frame = GetParam().show_frame;
        state.live_lock = GetParam().live_lock;
        FrameEditor editor;
        EXPECT_EQ(editor.press(GetParam().button, GetParam().pointer, state), GetParam().starts);
        // release reports a frame exactly when press started an edit.
        EXPECT_EQ(editor.release(state, kFullHdDisplay).has_value(), GetParam().starts);
    }

    // The corner (100, 100) counts as inside, while x 500 and y 300, the far edges, do not. The
    // middle button, a hidden outline or a live lock never start an edit.
    INSTANTIATE_TEST_SUITE_P(Cases, Presses,
        ::testing::Values(PressCase { "top_left_edge_inside", MouseButton::left, { 100, 100 }, true, false, true },
            PressCase { "right_edge_outside", MouseButton::left, { 500, 150 }, true, false, false },
            PressCase { "bottom_edge_outside", MouseButton::right, { 150, 300 }, true, false, false },
            PressCase { "middle_button", MouseButton::other, { 150, 150 }, true, false, false },
            PressCase { "outline_hidden", MouseButton::left, { 150, 150 }, false, false, false },
            PressCase { "live_lock", MouseButton::right, { 150, 150 }, true, true, false }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(FrameEditor, CancelEndsADragWithoutAReport)
    {
        DisplayState state = with_frame({ 100, 100, 400, 200 });
        FrameEditor editor;
        ASSERT_TRUE(editor.press(MouseButton::left, { 150, 150 }, state));
        // cancel drops the running edit, so the frame keeps the place it had before the press.
        editor.cancel();
        EXPECT_FALSE(editor.move({ 400, 400 }, state, kFullHdDisplay));
        EXPECT_FALSE(editor.release(state, kFullHdDisplay));
        EXPECT_EQ(state.frame, (layout::Rect { 100, 100, 400, 200 }));
    }

} // namespace
} // namespace vormelle::projection
