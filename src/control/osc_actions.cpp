/*
 * Turns OSC actions into calls on a LiveControl and reads OSC arguments as integers.
 * apply_osc_action matches the action name and calls the matching show method; goto and live_lock
 * go through helpers that read their first argument with osc_integer. osc_integer dispatches on
 * the argument's type and sends text through integer_from_text, so every path ends in a long long
 * that saturates instead of overflowing.
 */
#include "control/osc_actions.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"
#include "show/live_control.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace vormelle::control {

namespace {

    constexpr long long lowest = std::numeric_limits<long long>::min();
    constexpr long long highest = std::numeric_limits<long long>::max();

    std::optional<long long> integer_from_text(std::string_view text)
    {
        const std::string trimmed = text::trim(text);
        std::string_view digits = trimmed;
        bool negative = false;
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        // After trimming, only one optional sign and then decimal digits pass: "+", "1.5", "0x10"
        // and "--3" give nothing, while " -3 " gives -3.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        unsigned long long magnitude = 0;
        const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        // from_chars reports out of range above 2^64-1, and magnitudes from 2^63 up to that still
        // exceed highest; both saturate, so "-99999999999999999999" gives lowest.
        if (status == std::errc::result_out_of_range || magnitude > static_cast<unsigned long long>(highest))
            return negative ? lowest : highest;
        // The check above keeps magnitude at most highest, so negating it cannot overflow.
        return negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    }

    // "goto": slide numbers count from 1; no argument means the first slide.
    OscActionResult go_to(LiveControl& show, const OscArguments& arguments)
    {
        long long target = 0;
        if (!arguments.empty()) {
            const auto number = osc_integer(arguments.front());
            if (!number) {
                osc_log()->warn("Invalid OSC goto argument: {}", describe_arguments(arguments));
                // refresh is false because nothing changed.
                return { false, {} };
            }
            // lowest - 1 would overflow; anything at or below 1 is the first slide anyway.
            target = *number <= 0 ? -1 : *number - 1;
        }
        show.goto_index(target);
        return {};
    }

    OscActionResult live_lock(LiveControl& show, const OscArguments& arguments)
    {
        // With no argument the request is an unlock, which a locked show refuses below.
        bool requested = false;
        if (!arguments.empty()) {
            const auto number = osc_integer(arguments.front());
            if (!number)
                throw OscArgumentError("Invalid OSC live_lock argument: " + describe_arguments(arguments));
            requested = *number != 0;
        }
        // A lock request is always applied, and so is any request on an unlocked show; only
        // unlocking a locked show is refused.
        if (can_apply_live_lock_osc_request(show.is_live_locked(), requested)) {
            show.set_live_lock(requested);
            return {};
        }
        osc_log()->warn("OSC live_lock 0 ignored because Live Lock unlock requires UI confirmation");
        return { true, "OSC unlock ignored: use UI confirmation to exit Live Lock" };
    }
} // namespace

std::optional<long long> osc_integer(const OscArgument& argument)
{
    return std::visit(
        [](const auto& value) -> std::optional<long long> {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::string>) {
                return integer_from_text(value);
            } else if constexpr (std::is_same_v<Value, float>) {
                if (std::isnan(value))
                    return std::nullopt;
                // 2^63 as a float: every float below it in magnitude converts without overflow.
                constexpr float limit = 9223372036854775808.0F;
                // Infinities also fall into these two comparisons, so the cast below only sees
                // values in range.
                if (value >= limit)
                    return highest;
                if (value <= -limit)
                    return lowest;
                return static_cast<long long>(value);
            } else {
                // Integers and booleans arrive here; true becomes 1 and false 0.
                return static_cast<long long>(value);
            }
        },
        argument);
}

OscActionResult apply_osc_action(
    LiveControl& show, std::string_view action, std::string_view address, const OscArguments& arguments)
{
    // Logged before dispatch, so unknown actions and refused requests still leave a line.
    osc_log()->info("OSC action {} from {} args={}", action, address, describe_arguments(arguments));
    if (action == "next") {
        show.next_subtitle();
        return {};
    }
    if (action == "prev") {
        show.previous_subtitle();
        return {};
    }
    if (action == "goto")
        return go_to(show, arguments);
    if (action == "blackout") {
        show.blackout_output();
        return { true, "Blackout sent to projection" };
    }
    if (action == "panic_black") {
        show.panic_black();
        return { false, "PANIC BLACK sent to projection" };
    }
    if (action == "pause") {
        show.pause_output();
        return {};
    }
    if (action == "resume") {
        show.resume_output();
        return {};
    }
    if (action == "current") {
        // Lifts a pause or blackout and sends the current slide again.
        show.resume_output();
        return {};
    }
    if (action == "live_lock")
        return live_lock(show, arguments);
    // An unknown name changes nothing and asks for no repaint.
    osc_log()->warn("Unknown OSC action {} ignored", action);
    return { false, {} };
}

} // namespace vormelle::control
