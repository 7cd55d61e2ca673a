#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// How a stored value is read, by every reader of stored data (project files, settings, caches, style records): a
// file written by hand or by an older version may hold a number as text or a flag as a word, and reads the same.
namespace vormelle {

namespace project_values {
    // Whole numbers as they are, other numbers truncated, integer text ("-4", " 12 ") parsed, booleans 0 or 1;
    // absent for anything else and for values outside the range of long long.
    std::optional<long long> to_integer(const nlohmann::json& value);
    // Numbers and number text; absent for anything else (and for infinities and NaN).
    std::optional<double> to_number(const nlohmann::json& value);
    // Text as it is, numbers and booleans written out, null as ""; arrays and maps as their JSON text.
    std::string to_text(const nlohmann::json& value);
    // An integer stored as a whole number or as an optional minus sign followed by digits; anything else absent.
    std::optional<long long> strict_integer(const nlohmann::json& value);

    // The value under `key`, or null when there is none or `object` is not a map.
    template <typename Json> const Json& member(const Json& object, const char* key)
    {
        static const Json null_value;
        if (!object.is_object())
            return null_value;
        const auto found = object.find(key);
        return found == object.end() ? null_value : *found;
    }

    // A list as it stands, its elements as text; anything but an array is an empty list.
    template <typename Json> std::vector<std::string> text_list(const Json& value)
    {
        std::vector<std::string> result;
        if (!value.is_array())
            return result;
        result.reserve(value.size());
        for (const auto& element : value)
            result.push_back(to_text(element));
        return result;
    }
} // namespace project_values

// The flag rule of stored settings: a boolean as it is; null (absent) gives `fallback`; a string, trimmed and
// lower-cased, is false for "0", "no", "off", "false" and "", true otherwise; a number is true unless zero; a
// list or map is true unless empty.
bool as_bool(const nlohmann::json& value, bool fallback);

} // namespace vormelle
