/*
 * Table tests of the console's text helpers: shortening a slide to one line, ordering flags for a
 * view, naming projection modes, turning JSON colours into hex, the status line, the sidebar
 * lines, and window geometry text. Each case compares one call's result with an exact string or
 * value.
 */
#include "ui/console_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vormelle::ui {
namespace {

    // Empty or blank text gives "-". Line breaks of either kind become single spaces and the ends
    // are trimmed. Ten characters fit a limit of 10, but eleven become the first 7 plus "...", ten
    // in all.
    TEST(ConsoleText, ShortensToOneLineOfTheLimit)
    {
        struct Case {
            std::string text;
            std::size_t limit;
            std::string expected;
        };
        const Case cases[] = {
            { "", 130, "-" },
            { "  \n ", 130, "-" },
            { " one\ntwo\r\nthree ", 130, "one two three" },
            { "abcdefghij", 10, "abcdefghij" },
            { "abcdefghijk", 10, "abcdefg..." },
            // Characters, not bytes: eleven accented letters are cut like eleven plain ones.
            { "ééééééééééé", 10, "ééééééé..." },
        };
        for (const auto& c : cases)
            EXPECT_EQ(shorten_text(c.text, c.limit), c.expected) << c.text;
    }

    // The main window keeps only PIN, BLACK and COMMENT, in that order, dropping MISS1 and T2. The
    // editor shows all five in its own order, so a list of T flags alone shows nothing in the main
    // window.
    TEST(ConsoleText, FlagsFollowTheViewsOrder)
    {
        const std::vector<std::string> all { "BLACK", "COMMENT", "PIN", "MISS1", "T2" };
        EXPECT_EQ(display_flags(all, FlagView::main_window), (std::vector<std::string> { "PIN", "BLACK", "COMMENT" }));
        EXPECT_EQ(display_flags(all, FlagView::editor),
            (std::vector<std::string> { "T2", "PIN", "BLACK", "MISS1", "COMMENT" }));
        EXPECT_TRUE(display_flags({ "T1", "T2" }, FlagView::main_window).empty());
    }

    TEST(ConsoleText, NamesEveryProjectionMode)
    {
        // An unknown mode, such as the last case, comes back as its own name.
        const std::pair<const char*, const char*> cases[] = {
            { "original", "Original" },
            { "translation", "Translation" },
            { "secondary", "Second translation" },
            { "original_translation", "Original + translation" },
            { "original_secondary", "Original + second translation" },
            { "translation_secondary", "Translation + second translation" },
            { "original_translation_secondary", "Original + both translations" },
            { "sideways", "sideways" },
        };
        for (const auto& [mode, label] : cases)
            EXPECT_EQ(projection_mode_label(mode), label);
    }

    // Three integers from 0 to 255 give hex: 255, 174, 66 become ff, ae, 42. A fourth element is
    // ignored. Too few, out of range, non-integer or non-array input gives white.
    TEST(ConsoleText, ColoursBecomeLowercaseHexOrWhite)
    {
        const std::pair<nlohmann::json, const char*> cases[] = {
            { nlohmann::json::array({ 255, 174, 66 }), "#ffae42" },
            { nlohmann::json::array({ 0, 0, 0, 99 }), "#000000" },
            { nlohmann::json::array({ 0, 0 }), "#ffffff" },
            { nlohmann::json::array({ 0, 0, 256 }), "#ffffff" },
            { nlohmann::json::array({ 0, -1, 0 }), "#ffffff" },
            { nlohmann::json::array({ "a", 0, 0 }), "#ffffff" },
            { nlohmann::json::array({ 1.5, 0, 0 }), "#ffffff" },
            { nlohmann::json("#123456"), "#ffffff" },
            { nlohmann::json(), "#ffffff" },
        };
        for (const auto& [color, expected] : cases)
            EXPECT_EQ(color_hex(color), expected) << color.dump();
        // The std::array overload pads to two digits: 15 becomes 0f.
        EXPECT_EQ(color_hex(std::array<int, 3> { 15, 20, 24 }), "#0f1418");
    }

    // Blackout, paused and panic states win over flags. In the normal state a BLACK flag gives the
    // danger "[BLACK] BLACKOUT", other flags are joined with ", " in a muted tone, and no flags
    // gives "normal". Each line ends with " - " and the third argument.
    TEST(ConsoleText, StatusLinePrecedence)
    {
        struct Case {
            OutputState output;
            std::vector<std::string> flags;
            ToneText expected;
        };
        const Case cases[] = {
            { OutputState::panic_black, { "BLACK" },
                { "[PANIC BLACK] emergency black - Original", MessageTone::danger } },
            { OutputState::blackout, { "BLACK" }, { "[BLACKOUT] output black - Original", MessageTone::danger } },
            { OutputState::paused, { "BLACK" },
                { "[PAUSED] public output is frozen - Original", MessageTone::accent } },
            { OutputState::normal, { "PIN", "BLACK" }, { "[BLACK] BLACKOUT - Original", MessageTone::danger } },
            { OutputState::normal, { "PIN", "COMMENT" }, { "PIN, COMMENT - Original", MessageTone::muted } },
            { OutputState::normal, {}, { "normal - Original", MessageTone::muted } },
        };
        for (const auto& c : cases)
            EXPECT_EQ(status_line(c.output, c.flags, "Original"), c.expected) << c.expected.text;
    }

    TEST(ConsoleText, SidebarLines)
    {
        EXPECT_EQ(font_size_line(40, -2, 38), "Global 40px | offset -2 | effective 38px");
        // No fit report means no problem. A visible one shows its message after "WARNING: ", or a
        // default text when it has none.
        EXPECT_EQ(frame_fit_line(std::nullopt), (ToneText { "Frame fit OK", MessageTone::muted }));
        EXPECT_EQ(frame_fit_line(nlohmann::json { { "visible", true }, { "message", "2 lines hidden" } }),
            (ToneText { "WARNING: 2 lines hidden", MessageTone::danger }));
        EXPECT_EQ(frame_fit_line(nlohmann::json { { "visible", true } }),
            (ToneText { "WARNING: projection frame may clip text", MessageTone::danger }));
        EXPECT_EQ(backend_line({ { "backend_name", "window" }, { "ready", true }, { "connected_clients", 0 } }),
            "Backend window | ready yes | clients 0");
        // Missing backend fields show as "-", "no" and 0.
        EXPECT_EQ(backend_line(nlohmann::json::object()), "Backend - | ready no | clients 0");
        EXPECT_EQ(audience_line(true, 3), "Audience: ON | clients 3");
        EXPECT_EQ(audience_line(false, 0), "Audience: OFF | clients 0");
        EXPECT_EQ(translation_caption(2, "en", "validated"), "Translation 2 (EN) - validated");
    }

    TEST(ConsoleText, GeometryTextRoundTrips)
    {
        EXPECT_EQ(format_geometry({ 1500, 860, 10, -20 }), "1500x860+10-20");
        EXPECT_EQ(parse_geometry("1500x860+10-20"), (WindowGeometry { 1500, 860, 10, -20 }));
        EXPECT_EQ(parse_geometry("800x600"), (WindowGeometry { 800, 600, 0, 0 }));
        for (const char* bad : { "", "x", "0x600", "800x", "800x600+1", "big", "800 x 600" })
            EXPECT_FALSE(parse_geometry(bad)) << bad;
    }

} // namespace
} // namespace vormelle::ui
