/*
 * Checks how the movable output window's place is saved and chosen. window_geometry_json writes an
 * x, y, width, height object that parse_window_geometry reads back, refusing anything that is not
 * four in-range integers with a positive size. movable_window_geometry takes an optional
 * remembered place, the monitors and a preferred index. It fits a remembered place onto the
 * monitor its centre is on. Otherwise it opens at two thirds of the monitor at 16:9, centred.
 */
#include "core/projection/window_geometry.h"

#include <gtest/gtest.h>

namespace vormelle::projection {
namespace {

    const std::vector<MonitorInfo> kLaptop { MonitorInfo { 0, 0, 1920, 1080 } };
    // The second monitor starts at x 1920, to the right of the first.
    const std::vector<MonitorInfo> kTwoDisplays { MonitorInfo { 0, 0, 1920, 1080 },
        MonitorInfo { 1920, 0, 1280, 1024 } };

    TEST(OutputSize, IsWhatTheDefaultFrameIsTakenFrom)
    {
        EXPECT_EQ(layout::kOutputSize, (layout::Size { 1920, 1080 }));
        EXPECT_EQ(layout::default_output_frame(), (layout::Rect { 100, 777, 1720, 216 }));
    }

    TEST(WindowGeometry, WrittenTextReadsBackTheSame)
    {
        // Negative coordinates, for a window left of or above the first monitor, must survive the
        // round trip.
        for (const WindowGeometry geometry :
            { WindowGeometry { 10, 20, 1280, 720 }, WindowGeometry { -1900, -5, 240, 135 } }) {
            EXPECT_EQ(parse_window_geometry(window_geometry_json(geometry)), geometry)
                << window_geometry_json(geometry);
        }
    }

    TEST(WindowGeometry, ADamagedFileIsNoGeometry)
    {
        // Refused in turn: empty, truncated, not an object, null, no height, zero width, negative
        // height, fractional x, x as a string, x beyond an int, and a width beyond any signed
        // 64-bit value.
        for (const char* text : { "", "{", "[]", "null", "{\"x\": 1, \"y\": 2, \"width\": 3}",
                 "{\"x\": 1, \"y\": 2, \"width\": 0, \"height\": 4}",
                 "{\"x\": 1, \"y\": 2, \"width\": 300, \"height\": -4}",
                 "{\"x\": 1.5, \"y\": 2, \"width\": 300, \"height\": 200}",
                 "{\"x\": \"1\", \"y\": 2, \"width\": 300, \"height\": 200}",
                 "{\"x\": 99999999999, \"y\": 2, \"width\": 300, \"height\": 200}",
                 "{\"x\": 1, \"y\": 2, \"width\": 18446744073709551615, \"height\": 200}" }) {
            EXPECT_EQ(parse_window_geometry(text), std::nullopt) << text;
        }
        EXPECT_EQ(parse_window_geometry("{\"height\": 200, \"width\": 300, \"y\": -2, \"x\": 1, \"more\": true}"),
            (WindowGeometry { 1, -2, 300, 200 }))
            << "key order and other keys do not matter";
    }

    TEST(MovableWindowGeometry, OpensAtTwoThirdsOfTheDisplayAtTheOutputsProportionsCentred)
    {
        struct Case {
            const char* name;
            MonitorInfo display;
            WindowGeometry expected;
        };
        for (const Case& c : {
                 // Full HD gives 1920 × 2 / 3 = 1280 wide and 1280 × 9 / 16 = 720 high, at (1920 -
                 // 1280) / 2 = 320 and (1080 - 720) / 2 = 180. On 1024 by 768 the width 682 gives
                 // 383, placed at 1920 + 171 = 2091. On 300 by 200 the result of 200 by 112 is
                 // raised to the 240 by 135 minimum.
                 Case { "full HD", { 0, 0, 1920, 1080 }, { 320, 180, 1280, 720 } },
                 Case { "16:10 laptop: as wide, bars avoided", { 0, 0, 1920, 1200 }, { 320, 240, 1280, 720 } },
                 Case { "4:3 projector beside", { 1920, 0, 1024, 768 }, { 2091, 192, 682, 383 } },
                 Case { "tall display: height bounds it", { 0, 0, 1080, 1920 }, { 180, 757, 720, 405 } },
                 Case { "tiny display: the minimum", { 0, 0, 300, 200 }, { 30, 32, 240, 135 } },
             }) {
            EXPECT_EQ(movable_window_geometry(std::nullopt, { c.display }, 0), c.expected) << c.name;
        }
        // 1280 × 2 / 3 truncates to 853 and 853 × 9 / 16 to 479, centred inside the second monitor
        // at 1920 + 213.
        EXPECT_EQ(movable_window_geometry(std::nullopt, kTwoDisplays, 1), (WindowGeometry { 2133, 272, 853, 479 }))
            << "on the chosen display";
        EXPECT_EQ(movable_window_geometry(std::nullopt, kTwoDisplays, 7), (WindowGeometry { 320, 180, 1280, 720 }))
            << "an index out of range is the first display";
        EXPECT_EQ(movable_window_geometry(std::nullopt, {}, 0), (WindowGeometry { 213, 120, 853, 479 }))
            << "no display known: a 1280 x 720 one";
    }

    TEST(MovableWindowGeometry, ARememberedPlaceIsKeptOnTheDisplayItStandsOn)
    {
        struct Case {
            const char* name;
            WindowGeometry remembered;
            WindowGeometry expected;
        };
        for (const Case& c : {
                 // 1500 + 800 passes 1920, so x becomes 1920 - 800 = 1120. A too-small window
                 // grows to the minimum at its own origin. The window across both monitors has its
                 // centre at 1700 + 400 = 2100, which is on the second monitor, so it moves to
                 // that monitor's left edge.
                 Case { "as it was", { 1000, 60, 800, 450 }, { 1000, 60, 800, 450 } },
                 Case { "an odd shape stays: the picture keeps its proportions inside", { 5, 5, 900, 900 },
                     { 5, 5, 900, 900 } },
                 Case { "sticking out on the right: moved in", { 1500, 100, 800, 450 }, { 1120, 100, 800, 450 } },
                 Case { "larger than the display: brought to its size", { 0, 0, 3000, 2000 }, { 0, 0, 1920, 1080 } },
                 Case { "too small to grab: the minimum", { 10, 10, 20, 10 }, { 10, 10, 240, 135 } },
                 Case { "on the second display", { 2000, 100, 800, 450 }, { 2000, 100, 800, 450 } },
                 Case { "across both: the display its centre is on", { 1700, 100, 800, 450 }, { 1920, 100, 800, 450 } },
             }) {
            EXPECT_EQ(movable_window_geometry(c.remembered, kTwoDisplays, 0), c.expected) << c.name;
        }
    }

    TEST(MovableWindowGeometry, APlaceOnADisplayThatIsGoneIsForgotten)
    {
        // Remembered on a second display that is not connected any more.
        EXPECT_EQ(movable_window_geometry(WindowGeometry { 2000, 100, 800, 450 }, kLaptop, 0),
            (WindowGeometry { 320, 180, 1280, 720 }));
        // A place far off the top left is dropped for the default the same way.
        EXPECT_EQ(movable_window_geometry(WindowGeometry { -5000, -5000, 800, 450 }, kLaptop, 0),
            (WindowGeometry { 320, 180, 1280, 720 }));
    }

} // namespace
} // namespace vormelle::projection
