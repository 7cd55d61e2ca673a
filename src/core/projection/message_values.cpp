/*
 * Reads single message values by one set of rules: truth, finite numbers and integers, each
 * accepting numbers, booleans and number strings. The integer reader falls back to the number
 * reader for floats and booleans.
 */
#include "core/projection/message_values.h"

#include "core/text/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace vormelle {

using Json = nlohmann::ordered_json;

bool message_truth(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return false;
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<long long>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<unsigned long long>() != 0;
    case Json::value_t::number_float:
        return value.get<double>() != 0.0;
    case Json::value_t::string:
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
        // The library's empty() is true only for empty lists and maps, so an empty string needs
        // its own test.
        return !value.empty() && !(value.is_string() && value.get_ref<const std::string&>().empty());
    }
    return false;
}

std::optional<double> message_number(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number()) {
        const double number = value.get<double>();
        // Infinities and NaN count as unreadable.
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.is_string()) {
        const std::string trimmed = text::trim(value.get_ref<const std::string&>());
        double number = 0;
        const auto* end = trimmed.data() + trimmed.size();
        const auto [stop, error] = std::from_chars(trimmed.data(), end, number);
        // The whole trimmed string must be the number: " 2.5 " reads as 2.5, while "2.5x" and
        // "inf" do not.
        if (error == std::errc() && stop == end && !trimmed.empty() && std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

std::optional<long long> message_integer(const Json& value)
{
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_unsigned())
        return static_cast<long long>(std::min<unsigned long long>(value.get<unsigned long long>(), 1ULL << 62));
    if (value.is_string()) {
        const std::string trimmed = text::trim(value.get_ref<const std::string&>());
        long long number = 0;
        // One leading plus sign is skipped, and begin != end then rejects "" and "+".
        const char* begin = trimmed.data() + (trimmed.starts_with('+') ? 1 : 0);
        const auto* end = trimmed.data() + trimmed.size();
        const auto [stop, error] = std::from_chars(begin, end, number);
        // A string such as "3.0", or one outside long long's range, is refused.
        if (error == std::errc() && stop == end && begin != end)
            return number;
        return std::nullopt;
    }
    if (const auto number = message_number(value))
        return static_cast<long long>(std::clamp(std::trunc(*number), -1e15, 1e15));
    return std::nullopt;
}

} // namespace vormelle
