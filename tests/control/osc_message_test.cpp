/*
 * Checks, case by case, how OSC datagrams are read and turned into actions. One table gives each
 * datagram with the address and arguments it should yield, or the exact error it should raise, and
 * parse_osc_address is checked against parse_osc_message on the same bytes. Further tests cover
 * how addresses map to action names, the one refused live-lock request, and how osc_integer turns
 * any argument into a whole number.
 */
#include "control/osc_actions.h"
#include "control/osc_in.h"
#include "support/osc_sender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vormelle::testing {
namespace {

    using control::OscArguments;

    // One datagram of the table; name labels the trace, and a case with an empty error must read.
    struct DatagramCase {
        const char* name;
        std::string datagram;
        std::string address; // expected when the address reads, even when what follows it does not
        OscArguments arguments;
        std::string error; // the parse error's text, empty when the datagram reads
    };

    // "#bundle", an eight-byte zero time tag, and one element of size 8 holding "/next".
    const std::string kBundle = osc_string("#bundle") + std::string(8, '\0') + osc_int(8) + osc_message("/next");

    // Arguments that are cut short, or that follow a blob or 64-bit tag, end the list without
    // error and keep what came before: "ii" with 5 and then two bytes gives { 5 }. Type tags
    // without the leading comma count as no arguments. Errors come from unterminated strings and
    // from addresses that do not start with a slash. Invalid UTF-8 is replaced by U+FFFD, both in
    // string arguments and in the quoted address.
    const DatagramCase kDatagrams[] = {
        { "address alone", osc_message("/vormelle/next"), "/vormelle/next", {}, {} },
        { "address whose padding the datagram leaves out", std::string("/next\0", 6), "/next", {}, {} },
        { "integer", osc_message("/goto", "i", osc_int(12)), "/goto", { 12 }, {} },
        { "negative integer", osc_message("/goto", "i", osc_int(-3)), "/goto", { -3 }, {} },
        { "float", osc_message("/goto", "f", osc_float(1.5F)), "/goto", { 1.5F }, {} },
        { "string", osc_message("/goto", "s", osc_string("12")), "/goto", { "12" }, {} },
        { "true and false carry no bytes", osc_message("/live_lock", "TF"), "/live_lock", { true, false }, {} },
        { "every tag in one message", osc_message("/x", "isTfF", osc_int(7) + osc_string("seven") + osc_float(-0.25F)),
            "/x", { 7, "seven", true, -0.25F, false }, {} },
        { "string padded by four zeros", osc_message("/x", "s", osc_string("abcd")), "/x", { "abcd" }, {} },
        { "invalid UTF-8 is replaced", osc_message("/x", "s", osc_string("caf\xe9")), "/x", { "caf\xEF\xBF\xBD" }, {} },
        { "truncated integer ends the list", osc_message("/goto", "ii", osc_int(5) + std::string("\0\0", 2)), "/goto",
            { 5 }, {} },
        { "truncated float ends the list", osc_message("/goto", "f", std::string("\x3f\xc0\0", 3)), "/goto", {}, {} },
        { "blob tag ends the list", osc_message("/next", "b", osc_int(4) + "abcd"), "/next", {}, {} },
        { "arguments before a blob stay", osc_message("/goto", "ib", osc_int(3) + osc_int(1) + "x\0\0\0"), "/goto",
            { 3 }, {} },
        { "64-bit tag ends the list", osc_message("/goto", "hi", std::string(8, '\0') + osc_int(1)), "/goto", {}, {} },
        { "type tags without a comma mean no arguments", osc_message("/goto") + osc_string("i") + osc_int(4), "/goto",
            {}, {} },
        { "empty tag list", osc_message("/next") + osc_string(","), "/next", {}, {} },
        { "missing terminator of the address", "/vormelle/next", {}, {}, "OSC string is not null terminated" },
        { "missing terminator of the tags", osc_message("/next") + ",i", "/next", {},
            "OSC string is not null terminated" },
        { "missing terminator of a string argument", osc_message("/goto", "s") + "12", "/goto", {},
            "OSC string is not null terminated" },
        { "empty datagram", "", {}, {}, "OSC string is not null terminated" },
        { "leading space", osc_message(" /next"), {}, {}, "Invalid OSC address: ' /next'" },
        { "empty address", osc_string(""), {}, {}, "Invalid OSC address: ''" },
        { "bundle", kBundle, {}, {}, "Invalid OSC address: '#bundle'" },
        { "garbage", std::string("\xff\x01\x02\0", 4), {}, {}, "Invalid OSC address: '\xEF\xBF\xBD\x01\x02'" },
    };

    TEST(OscMessage, ReadsEachDatagramOrSaysWhyNot)
    {
        for (const auto& c : kDatagrams) {
            SCOPED_TRACE(c.name);
            // A case with no error must read to exactly its address and arguments, and the
            // address-only parser must agree.
            if (c.error.empty()) {
                const control::OscMessage message = control::parse_osc_message(c.datagram);
                EXPECT_EQ(message.address, c.address);
                // On a mismatch, describe_arguments prints the arguments actually read.
                EXPECT_EQ(message.arguments, c.arguments) << control::describe_arguments(message.arguments);
                EXPECT_EQ(control::parse_osc_address(c.datagram), c.address);
            } else {
                try {
                    control::parse_osc_message(c.datagram);
                    ADD_FAILURE() << "read without error";
                } catch (const control::OscParseError& error) {
                    EXPECT_EQ(std::string(error.what()), c.error);
                }
                // When the address itself reads, the failure lies after it, so the address-only
                // parser still succeeds; otherwise it must throw too.
                if (!c.address.empty()) {
                    EXPECT_EQ(control::parse_osc_address(c.datagram), c.address);
                } else {
                    EXPECT_THROW(control::parse_osc_address(c.datagram), control::OscParseError);
                }
            }
        }
    }

    TEST(OscMessage, AddressesAreMatchedTrimmedAndWithoutCase)
    {
        // Letter case is ignored, trailing spaces are trimmed, and the action is found with or
        // without a /vormelle or /surtitles prefix, so "/VorMelle/NeXt" gives next. Extra
        // segments, an unknown name, the prefix alone and an address without a leading slash give
        // no action. Some names differ from their action: previous gives prev, black gives
        // blackout, send_current gives current.
        const std::pair<const char*, std::optional<std::string_view>> cases[] = {
            { "/next", "next" },
            { "/NEXT", "next" },
            { "/VorMelle/NeXt", "next" },
            { "/vormelle/next   ", "next" },
            { "/surtitles/previous", "prev" },
            { "/prev", "prev" },
            { "/vormelle/goto", "goto" },
            { "/black", "blackout" },
            { "/surtitles/blackout", "blackout" },
            { "/vormelle/panic_black", "panic_black" },
            { "/pause", "pause" },
            { "/surtitles/resume", "resume" },
            { "/vormelle/send_current", "current" },
            { "/current", "current" },
            { "/live_lock", "live_lock" },
            { "/vormelle/next/now", std::nullopt },
            { "/vormelle/unlock", std::nullopt },
            { "/vormelle", std::nullopt },
            { "next", std::nullopt },
        };
        for (const auto& [address, action] : cases)
            EXPECT_EQ(control::action_for_address(address), action) << address;
        // Every address of the table finds its own action: three families for each.
        for (const auto& entry : control::OSC_ACTIONS) {
            EXPECT_GE(entry.addresses.size(), 3U);
            for (const std::string_view address : entry.addresses)
                EXPECT_EQ(control::action_for_address(address), entry.action) << address;
        }
    }

    TEST(OscMessage, LiveLockMayBeSwitchedOnButNotOff)
    {
        // Of the four pairs, only true then false is refused; the test name reads it as switching
        // off a lock that is on.
        EXPECT_TRUE(control::can_apply_live_lock_osc_request(false, true));
        EXPECT_TRUE(control::can_apply_live_lock_osc_request(false, false));
        EXPECT_TRUE(control::can_apply_live_lock_osc_request(true, true));
        EXPECT_FALSE(control::can_apply_live_lock_osc_request(true, false));
    }

    TEST(OscMessage, ArgumentsReadAsIntegersTheWayPeersSendNumbers)
    {
        // The long long limits are where out-of-range floats and numeric strings are clamped.
        constexpr long long highest = std::numeric_limits<long long>::max();
        constexpr long long lowest = std::numeric_limits<long long>::min();
        // Floats are cut toward zero (12.9 gives 12, -0.5 gives 0) and clamped to the long long
        // range, and NaN gives nothing. true and false give 1 and 0. Strings are trimmed, may
        // carry a sign and are clamped on overflow; a decimal point, words, an empty string or a
        // lone sign give nothing.
        const std::pair<control::OscArgument, std::optional<long long>> cases[] = {
            { 12, 12 },
            { -4, -4 },
            { 12.9F, 12 },
            { -0.5F, 0 },
            { 1e30F, highest },
            { -1e30F, lowest },
            { std::nanf(""), std::nullopt },
            { true, 1 },
            { false, 0 },
            { "12", 12 },
            { " -3 ", -3 },
            { "+7", 7 },
            { "99999999999999999999", highest },
            { "-99999999999999999999", lowest },
            { "1.5", std::nullopt },
            { "twelve", std::nullopt },
            { "", std::nullopt },
            { "-", std::nullopt },
        };
        for (const auto& [argument, expected] : cases)
            EXPECT_EQ(control::osc_integer(argument), expected) << control::describe_arguments({ argument });
    }

} // namespace
} // namespace vormelle::testing
