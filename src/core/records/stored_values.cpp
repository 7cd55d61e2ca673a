/*
 * Turns loosely typed JSON from stored data into integers, doubles, text and flags. No converter
 * throws on a value of the wrong kind: each returns absent or the caller's fallback instead.
 * to_integer and to_number trim text and parse it with std::from_chars, which must use up the
 * whole trimmed text. strict_integer only screens the text's shape and then hands the value to
 * to_integer. as_bool reads words before numbers. No state is shared between the functions.
 */
#include "core/records/stored_values.h"

#include "core/text/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace vormelle {

namespace project_values {

    std::optional<long long> to_integer(const nlohmann::json& value)
    {
        if (value.is_boolean())
            return value.get<bool>() ? 1 : 0;
        if (value.is_number_integer()) {
            // An unsigned value above the long long maximum is refused, because get<long long>
            // would wrap it into a negative number.
            if (value.is_number_unsigned() && value.get<unsigned long long>() > std::numeric_limits<long long>::max())
                return std::nullopt;
            return value.get<long long>();
        }
        if (value.is_number_float()) {
            const double number = value.get<double>();
            // 9.2e18 sits just below the long long maximum (about 9.22e18), so the truncated value
            // always fits; 1e19 reads as absent.
            if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
                return std::nullopt;
            // Truncation goes toward zero: 3.9 gives 3 and -3.9 gives -3.
            return static_cast<long long>(std::trunc(number));
        }
        if (value.is_string()) {
            const std::string trimmed = text::trim(value.get_ref<const std::string&>());
            std::string_view digits = trimmed;
            // std::from_chars accepts a leading '-' but not a '+', so a single '+' is dropped
            // first: " +12 " reads as 12.
            if (!digits.empty() && digits.front() == '+')
                digits.remove_prefix(1);
            long long parsed = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
            // "12abc", an empty text and digits beyond the long long range all read as absent.
            if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty())
                return parsed;
        }
        return std::nullopt;
    }

    std::optional<double> to_number(const nlohmann::json& value)
    {
        double number = 0;
        if (value.is_number()) {
            number = value.get<double>();
        } else if (value.is_string()) {
            const std::string trimmed = text::trim(value.get_ref<const std::string&>());
            // No '+' is stripped here, unlike in to_integer. Text such as "inf" or "nan" parses,
            // but the finiteness check below then refuses it.
            const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
            if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (!std::isfinite(number))
            return std::nullopt;
        return number;
    }

    std::string to_text(const nlohmann::json& value)
    {
        if (value.is_string())
            return value.get<std::string>();
        if (value.is_null())
            return {};
        // Compact JSON text, e.g. true becomes "true" and [1,2] becomes "[1,2]". Invalid UTF-8
        // inside strings is replaced instead of throwing.
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    std::optional<long long> strict_integer(const nlohmann::json& value)
    {
        // A float such as 4.0 is not an integer number, so it falls through to the string test and
        // reads as absent.
        if (value.is_number_integer())
            return to_integer(value);
        if (!value.is_string())
            return std::nullopt;
        std::string_view digits = value.get_ref<const std::string&>();
        const bool negative = !digits.empty() && digits.front() == '-';
        if (negative)
            digits.remove_prefix(1);
        // Refuses "+4", " 4" and "4.5". Digits too long for long long pass this test but are then
        // refused by to_integer.
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return to_integer(value);
    }

} // namespace project_values

bool as_bool(const nlohmann::json& value, bool fallback)
{
    if (value.is_null() || value.is_discarded())
        return fallback;
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_string()) {
        const std::string word = text::to_lower(text::trim(value.get<std::string>()));
        if (word == "1" || word == "on" || word == "yes" || word == "true")
            return true;
        if (word == "0" || word == "no" || word == "off" || word == "false")
            return false;
        // Any other non-empty word, such as "maybe", reads as true.
        return !word.empty();
    }
    // Float is tested before unsigned, and unsigned before signed, so each number is read in its
    // own representation.
    if (value.is_number_float())
        return value.get<double>() != 0.0;
    if (value.is_number_unsigned())
        return value.get<unsigned long long>() != 0;
    if (value.is_number_integer())
        return value.get<long long>() != 0;
    // What remains (arrays, maps, binary) is true unless empty.
    return !value.empty();
}

} // namespace vormelle
