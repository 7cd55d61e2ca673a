/*
 * Tests how parse_backend_command maps each message generation to one BackendCommand: bare
 * strings, maps keyed by CMD, type or command, and older maps keyed by upper-case style and frame
 * names. Each case gives the message, the live lock state and whether the source is external, then
 * the expected command name, payload and compatibility flag. That flag is true for bare strings
 * and older upper-case maps. is_legacy_style_key and message_truth, which the older maps rely on,
 * are tested on their own.
 */
#include "ipc/older_messages.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    using Json = PipeMessage;

    // One row: the input message and context, then the expected command, payload and compatibility
    // flag.
    struct ParseCase {
        const char* name;
        Json message;
        // live_locked and external together decide whether an unlock is blocked.
        bool live_locked;
        bool external;
        const char* command;
        Json payload;
        bool compatibility;
    };

    class ParseBackendCommand : public ::testing::TestWithParam<ParseCase> { };

    TEST_P(ParseBackendCommand, NormalisesEveryMessageGeneration)
    {
        const auto& c = GetParam();
        // The context is the only input besides the message that shapes the result.
        const BackendCommand command = parse_backend_command(
            c.message, BackendCommandContext { .current_live_locked = c.live_locked, .source_external = c.external });
        EXPECT_EQ(command.name, c.command);
        EXPECT_EQ(command.payload, c.payload);
        EXPECT_EQ(command.compatibility, c.compatibility);
    }

    // The payload expected for commands that carry no data.
    const Json kEmpty = Json::object();

    // Rows to read together: any string other than the five bare command words becomes text, even
    // an empty one; numbers and lists are ignored with compatibility false; structured words are
    // trimmed and match regardless of case, and an empty type falls back to command; a STATE type
    // without packet sends the whole map as packet; FRAME_RECT stands in for rect and a missing
    // rect gives null; enabled goes through message_truth, missing meaning unlock; an external
    // unlock is blocked while locked, a lock is not; PROJECTION_FRAME_RECT wins over LIVE_LOCK;
    // any style key sends the whole map.
    INSTANTIATE_TEST_SUITE_P(Messages, ParseBackendCommand,
        ::testing::Values(ParseCase { "bare_quit", "QUIT", false, false, CMD_QUIT, kEmpty, true },
            ParseCase { "bare_show", "SHOW_FRAME", false, false, CMD_SHOW_FRAME, kEmpty, true },
            ParseCase { "bare_hide", "HIDE_FRAME", false, false, CMD_HIDE_FRAME, kEmpty, true },
            ParseCase { "bare_next", "NEXT_SLIDE", false, false, CMD_KEYBOARD_NEXT, kEmpty, true },
            ParseCase { "bare_prev", "PREV_SLIDE", false, false, CMD_KEYBOARD_PREV, kEmpty, true },
            ParseCase {
                "text", "quit me", false, false, CMD_PROJECTION_STATE, Json { { "composed_text", "quit me" } }, true },
            ParseCase { "empty_text", "", false, false, CMD_PROJECTION_STATE, Json { { "composed_text", "" } }, true },
            ParseCase {
                "number", 42, false, false, CMD_IGNORED, Json { { "reason", "unsupported message type" } }, false },
            ParseCase { "list", Json::array({ 1 }), false, false, CMD_IGNORED,
                Json { { "reason", "unsupported message type" } }, false },
            ParseCase { "cmd_quit", Json { { "CMD", "QUIT" } }, false, false, CMD_QUIT, kEmpty, false },
            ParseCase { "type_quit", Json { { "type", " Quit " } }, false, false, CMD_QUIT, kEmpty, false },
            ParseCase { "state_whole_map", Json { { "type", "STATE" } }, false, false, CMD_PROJECTION_STATE,
                Json { { "packet", Json { { "type", "STATE" } } } }, false },
            ParseCase { "state_packet", Json { { "type", "projection_state" }, { "packet", Json { { "a", 1 } } } },
                false, false, CMD_PROJECTION_STATE, Json { { "packet", Json { { "a", 1 } } } }, false },
            ParseCase { "command_previous", Json { { "command", "previous" } }, false, false, CMD_KEYBOARD_PREV, kEmpty,
                false },
            ParseCase { "empty_type_uses_command", Json { { "type", "" }, { "command", "next" } }, false, false,
                CMD_KEYBOARD_NEXT, kEmpty, false },
            ParseCase { "show", Json { { "type", "show" } }, false, false, CMD_SHOW_FRAME, kEmpty, false },
            ParseCase { "hide", Json { { "type", "hide_frame" } }, false, false, CMD_HIDE_FRAME, kEmpty, false },
            ParseCase { "set_frame_rect", Json { { "type", "set_frame" }, { "rect", Json::array({ 1, 2, 3, 4 }) } },
                false, false, CMD_SET_FRAME, Json { { "rect", Json::array({ 1, 2, 3, 4 }) } }, false },
            ParseCase { "frame_rect_legacy_key",
                Json { { "type", "frame_rect" }, { "FRAME_RECT", Json::array({ 5, 6, 7, 8 }) } }, false, false,
                CMD_SET_FRAME, Json { { "rect", Json::array({ 5, 6, 7, 8 }) } }, false },
            ParseCase { "set_frame_missing", Json { { "type", "set_frame" } }, false, false, CMD_SET_FRAME,
                Json { { "rect", nullptr } }, false },
            ParseCase { "lock_enabled", Json { { "type", "set_live_lock" }, { "enabled", 1 } }, false, false,
                CMD_SET_LIVE_LOCK, Json { { "enabled", true } }, false },
            ParseCase { "lock_missing_means_unlock", Json { { "type", "live_lock" } }, false, false, CMD_SET_LIVE_LOCK,
                Json { { "enabled", false } }, false },
            ParseCase { "structured_external_unlock", Json { { "type", "live_lock" }, { "enabled", false } }, true,
                true, CMD_IGNORED, Json { { "reason", "external unlock blocked" } }, false },
            ParseCase { "warning_key", Json { { "type", "warning" }, { "warning", Json { { "visible", false } } } },
                false, false, CMD_PROJECTION_WARNING, Json { { "warning", Json { { "visible", false } } } }, false },
            ParseCase { "unknown_word", Json { { "type", "jump" } }, false, false, CMD_IGNORED,
                Json { { "reason", "unknown command jump" } }, false },
            ParseCase { "numeric_word", Json { { "type", 7 } }, false, false, CMD_IGNORED,
                Json { { "reason", "unknown command 7" } }, false },
            ParseCase { "frame_key_first",
                Json { { "PROJECTION_FRAME_RECT", Json::array({ 10, 20, 300, 80 }) }, { "LIVE_LOCK", true } }, false,
                false, CMD_SET_FRAME, Json { { "rect", Json::array({ 10, 20, 300, 80 }) } }, true },
            ParseCase { "legacy_warning", Json { { "PROJECTION_WARNING", Json { { "visible", true } } } }, false, false,
                CMD_PROJECTION_WARNING, Json { { "warning", Json { { "visible", true } } } }, true },
            ParseCase { "external_unlock_blocked", Json { { "LIVE_LOCK", 0 } }, true, true, CMD_IGNORED,
                Json { { "reason", "external unlock blocked" } }, true },
            ParseCase { "external_unlock_when_unlocked", Json { { "LIVE_LOCK", 0 } }, false, true, CMD_SET_LIVE_LOCK,
                Json { { "enabled", false } }, true },
            ParseCase { "external_lock_never_blocked", Json { { "LIVE_LOCK", 1 } }, true, true, CMD_SET_LIVE_LOCK,
                Json { { "enabled", true } }, true },
            ParseCase { "internal_unlock_allowed", Json { { "LIVE_LOCK", false } }, true, false, CMD_SET_LIVE_LOCK,
                Json { { "enabled", false } }, true },
            ParseCase { "style_map", Json { { "INDEX", 3 }, { "ORIGINAL", "x" } }, false, false, CMD_SET_STYLE,
                Json { { "INDEX", 3 }, { "ORIGINAL", "x" } }, true },
            ParseCase { "font_size", Json { { "FONT_SIZE", 52 } }, false, false, CMD_SET_STYLE,
                Json { { "FONT_SIZE", 52 } }, true },
            ParseCase { "unknown_dict", Json { { "HELLO", 1 } }, false, false, CMD_IGNORED,
                Json { { "reason", "unknown dict payload" } }, true },
            ParseCase { "empty_dict", Json::object(), false, false, CMD_IGNORED,
                Json { { "reason", "unknown dict payload" } }, true }),
        [](const auto& info) { return std::string(info.param.name); });

    // Checks each of the 24 upper-case style keys; matching is case-sensitive, and FRAME_RECT is
    // not a style key even though the frame_rect row reads it as a rect.
    TEST(BackendCommands, AllTwentyFourLegacyStyleKeysAreKnown)
    {
        int known = 0;
        for (const char* key : { "FLAGS", "INDEX", "TOTAL", "COMMENT", "TEXT_FX", "IS_BLACK", "ORIGINAL", "SLIDE_ID",
                 "FONT_NAME", "FONT_SIZE", "MAX_LINES", "TEXT_ROLE", "FONT_SCALE", "IS_COMMENT", "TEXT_MARGIN",
                 "TRANSLATION", "LANGUAGE_GAP", "LINE_SPACING", "OUTPUT_STATE", "FRAME_CORNERS", "STAGE_TEXT_FX",
                 "PROJECTION_MODE", "PROJECTION_ROLE", "SECOND_TRANSLATION" }) {
            EXPECT_TRUE(is_legacy_style_key(key)) << key;
            known += is_legacy_style_key(key) ? 1 : 0;
        }
        EXPECT_EQ(known, 24);
        EXPECT_FALSE(is_legacy_style_key("font_size"));
        EXPECT_FALSE(is_legacy_style_key("FRAME_RECT"));
    }

    TEST(BackendCommands, TruthFollowsTheOlderGeneration)
    {
        // False means null, false, zero of either number kind, the empty string, and an empty
        // array or map.
        for (const Json& value : { Json(), Json(false), Json(0), Json(0.0), Json(""), Json::array(), Json::object() })
            EXPECT_FALSE(message_truth(value)) << value.dump();
        // Anything else is true, including negative and fractional numbers, the string "0" and
        // containers that hold only false values.
        for (const Json& value :
            { Json(true), Json(-1), Json(0.5), Json("0"), Json::array({ 0 }), Json { { "a", 0 } } })
            EXPECT_TRUE(message_truth(value)) << value.dump();
    }

} // namespace
} // namespace vormelle
