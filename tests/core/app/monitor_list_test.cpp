/*
 * Checks the display helpers. They turn a stored JSON value and the detected monitors into a
 * usable screen index, and they produce the text forms used for menu labels and for the log.
 */
#include "core/app/monitor_list.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vormelle {
namespace {

    const std::vector<MonitorInfo> kTwo { { 0, 0, 1920, 1080 }, { 1920, 0, 1280, 1024 } };

    TEST(MonitorList, ClampsIndexesIntoTheList)
    {
        // Whole numbers are clamped into 0..size-1, so with two monitors 3 gives 1 and -2 gives 0.
        // Null, text, an empty monitor list and an empty optional all give 0.
        EXPECT_EQ(clamp_screen_index(nlohmann::json(3), kTwo), 1);
        EXPECT_EQ(clamp_screen_index(nlohmann::json(-2), kTwo), 0);
        EXPECT_EQ(clamp_screen_index(nlohmann::json(1), kTwo), 1);
        EXPECT_EQ(clamp_screen_index(nlohmann::json(1.7), kTwo), 1);
        EXPECT_EQ(clamp_screen_index(nlohmann::json(), kTwo), 0);
        EXPECT_EQ(clamp_screen_index(nlohmann::json("left"), kTwo), 0);
        EXPECT_EQ(clamp_screen_index(nlohmann::json(5), {}), 0);
        EXPECT_EQ(clamp_screen_index(std::optional<long long>(), kTwo), 0);
    }

    TEST(MonitorList, LabelsShowIndexSizeAndPosition)
    {
        EXPECT_EQ(format_monitor_label(1, kTwo[1]), "1 - 1280x1024 @ 1920,0");
        EXPECT_EQ(format_monitor_label(0, MonitorInfo { -1280, 0, 1280, 1024 }), "0 - 1280x1024 @ -1280,0");
        EXPECT_EQ(format_monitor_label(0, FallbackMonitor), "0 - 1280x720 @ 0,0");
        // A missing width or height prints as a question mark.
        EXPECT_EQ(format_monitor_label(2, MonitorInfo { 0, 0, std::nullopt, std::nullopt }), "2 - ?x? @ 0,0");
    }

    TEST(MonitorList, StartUpOffersTheStoredDisplayElseTheSecond)
    {
        const std::vector<MonitorInfo> three { kTwo[0], kTwo[1], { 3200, 0, 800, 600 } };
        // Only a stored integer is used, clamped into range: 5 gives 1 of two, and -4 gives 0.
        // Null, the text "2" and even 2.0 are ignored. They give the second display, or the first
        // when only one exists.
        const struct {
            nlohmann::json stored;
            std::vector<MonitorInfo> monitors;
            int expected;
        } cases[] = {
            { nlohmann::json(), three, 1 },
            { nlohmann::json(), { kTwo[0] }, 0 },
            { nlohmann::json("2"), three, 1 },
            { nlohmann::json(2.0), three, 1 },
            { nlohmann::json(2), three, 2 },
            { nlohmann::json(5), kTwo, 1 },
            { nlohmann::json(-4), kTwo, 0 },
        };
        for (const auto& c : cases)
            EXPECT_EQ(default_projection_screen(c.stored, c.monitors), c.expected) << c.stored.dump();
    }

    TEST(MonitorList, DetectedDisplaysAreLoggedOnePerItem)
    {
        // Each monitor prints as widthxheight@(x,y) in quotes, inside a bracketed list; no
        // monitors gives [].
        EXPECT_EQ(format_detected_displays(kTwo), "['1920x1080@(0,0)', '1280x1024@(1920,0)']");
        EXPECT_EQ(format_detected_displays({ { -1280, 0, std::nullopt, 720 } }), "['?x720@(-1280,0)']");
        EXPECT_EQ(format_detected_displays({}), "[]");
    }

} // namespace
} // namespace vormelle
