/*
 * Checks the display-state functions on a 1920 by 1080 display: initial_display_state,
 * clamp_frame, which fits a frame onto a display, and apply_projection_packet, which merges a JSON
 * packet into a state in place.
 */
#include "core/projection/display_state.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vormelle::projection {
namespace {

    using Json = nlohmann::ordered_json;
    const DisplaySize kHd { 1920, 1080 };

    DisplayState fresh() { return initial_display_state(kHd, "Arial", 40); }

    TEST(DisplayState, StartsWithTheDocumentedValues)
    {
        const DisplayState state = fresh();
        EXPECT_EQ(state.frame, (layout::Rect { 100, 777, 1720, 216 }));
        EXPECT_EQ(state.font.effective_size, 40);
        EXPECT_EQ(state.style.outline_px, 3);
        EXPECT_EQ(state.style.shadow_px, 3);
        EXPECT_EQ(state.stage.fg, (Rgb { 190, 210, 220 }));
        EXPECT_TRUE(state.show_frame);
        EXPECT_FALSE(state.live_lock);
        // An empty family falls back to Arial, and a requested size of 1000 is capped at 300.
        EXPECT_EQ(initial_display_state(kHd, "", 1000).font.family, "Arial");
        EXPECT_EQ(initial_display_state(kHd, "", 1000).font.effective_size, 300);
    }

    TEST(DisplayState, FramesAreClampedOntoTheDisplay)
    {
        // Width 5000 is cut to the display's 1920, and height 20 is raised to the minimum of 50.
        EXPECT_EQ(clamp_frame({ 0, 0, 5000, 20 }, kHd), (layout::Rect { 0, 0, 1920, 50 }));
        // A 400-wide frame at x 1800 would end at 2200, so x becomes 1920 - 400 = 1520; y 1000
        // plus 50 fits within 1080 and stays.
        EXPECT_EQ(clamp_frame({ 1800, 1000, 400, 40 }, kHd), (layout::Rect { 1520, 1000, 400, 50 }));
        EXPECT_EQ(clamp_frame({ -50, -9, 40, 300 }, kHd), (layout::Rect { 0, 0, 100, 300 }));
        // A display smaller than 100 by 50 still gets the 100 by 50 minimum frame, so the minimum
        // wins over the display size.
        EXPECT_EQ(clamp_frame({ 10, 10, 500, 500 }, DisplaySize { 20, 10 }), (layout::Rect { 0, 0, 100, 50 }));
    }

    TEST(DisplayState, DarkPacketsShowNoText)
    {
        // Either flag clears the shown text even though the packet carries composed text, whereas
        // paused below keeps it.
        for (const char* flag : { "blackout", "panic_black" }) {
            DisplayState state = fresh();
            apply_projection_packet(state, Json { { "composed_text", "Bonjour" }, { flag, true } });
            EXPECT_EQ(state.text, "") << flag;
        }
        DisplayState state = fresh();
        apply_projection_packet(state, Json { { "composed_text", "Bonjour" }, { "paused", true } });
        EXPECT_EQ(state.text, "Bonjour");
    }

    TEST(DisplayState, ABadHorizontalScaleKeepsBothScales)
    {
        DisplayState state = fresh();
        // A non-numeric scale_x rejects the pair, so the valid scale_y is dropped too; a null
        // scale_y later leaves only that one scale unchanged while scale_x is taken.
        apply_projection_packet(state, Json::parse(R"({"font":{"scale_x":"wide","scale_y":2.0}})"));
        EXPECT_EQ(state.font.scale_x, 1.0);
        EXPECT_EQ(state.font.scale_y, 1.0);
        apply_projection_packet(state, Json::parse(R"({"font":{"scale_x":2.0,"scale_y":null}})"));
        EXPECT_EQ(state.font.scale_x, 2.0);
        EXPECT_EQ(state.font.scale_y, 1.0);
    }

} // namespace
} // namespace vormelle::projection
