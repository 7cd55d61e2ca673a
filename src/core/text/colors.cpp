/*
 * Reads colours from JSON values given either as a hex string or as a list of numbers, and writes
 * them back as lower-case "#rrggbb". Both JSON flavours share one template path. rgb_of tries the
 * string form first and then rgb_of_list, which reads each item through integer_of and clamps it
 * with channel. packet_color keeps a seven-character string without checking its digits, and
 * otherwise uses the same list reading and to_hex_color.
 */
#include "core/text/colors.h"

#include "core/app/logging.h"
#include "core/text/escaping.h"
#include "core/text/text.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

namespace vormelle {

namespace {

    // A number read as an integer the way a scripting language's int() would: floats are truncated toward zero,
    // booleans count as 0 and 1; anything else (strings, NaN, infinities) is unreadable.
    template <typename Json> std::optional<long long> integer_of(const Json& value)
    {
        if (value.is_boolean())
            return value.template get<bool>() ? 1 : 0;
        if (value.is_number_integer())
            return value.template get<long long>();
        if (value.is_number_float()) {
            const double number = value.template get<double>();
            if (!std::isfinite(number))
                return std::nullopt;
            // The clamp keeps the cast inside the range of long long, and channel() then narrows
            // the value to 0-255: 300.7 becomes 300 and then 255.
            return static_cast<long long>(std::clamp(std::trunc(number), -1e15, 1e15));
        }
        return std::nullopt;
    }

    std::uint8_t channel(long long value) { return static_cast<std::uint8_t>(std::clamp<long long>(value, 0, 255)); }

    template <typename Json> std::optional<Rgb> rgb_of_list(const Json& value)
    {
        // Items past the third are ignored, so [10, 20, 30, 0.5] reads as red 10, green 20, blue
        // 30.
        if (!value.is_array() || value.size() < 3)
            return std::nullopt;
        const auto r = integer_of(value[0]);
        const auto g = integer_of(value[1]);
        const auto b = integer_of(value[2]);
        if (!r || !g || !b)
            return std::nullopt;
        return Rgb { channel(*r), channel(*g), channel(*b) };
    }

    template <typename Json> Rgb rgb_of(const Json& value, Rgb fallback)
    {
        if (value.is_string()) {
            std::string digits = text::trim(value.template get_ref<const std::string&>());
            if (!digits.empty() && digits.front() == '#')
                digits.erase(0, 1);
            if (digits.size() == 6) {
                int parts[6];
                bool valid = true;
                for (std::size_t i = 0; i < 6; ++i)
                    valid = valid && (parts[i] = text::hex_digit_value(digits[i])) >= 0;
                if (valid)
                    return Rgb { static_cast<std::uint8_t>(parts[0] * 16 + parts[1]),
                        static_cast<std::uint8_t>(parts[2] * 16 + parts[3]),
                        static_cast<std::uint8_t>(parts[4] * 16 + parts[5]) };
            }
        } else if (const auto color = rgb_of_list(value)) {
            return *color;
        }
        // Strings that fail the hex check reach this line too, not only values of other types.
        module_log<"projection.rendering">()->debug("Unreadable colour {}; using fallback", value.dump());
        return fallback;
    }

} // namespace

std::string to_hex_color(Rgb color)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "#";
    for (const std::uint8_t part : { color.r, color.g, color.b }) {
        // The high nibble is written first: 0xa5 gives 'a' then '5'.
        out.push_back(digits[part >> 4]);
        out.push_back(digits[part & 0x0f]);
    }
    return out;
}

Rgb rgb(const nlohmann::json& value, Rgb fallback) { return rgb_of(value, fallback); }
Rgb rgb(const nlohmann::ordered_json& value, Rgb fallback) { return rgb_of(value, fallback); }

std::string packet_color(const nlohmann::ordered_json& value, const std::string& fallback)
{
    if (value.is_string()) {
        const std::string trimmed = text::trim(value.get_ref<const std::string&>());
        // The length is counted in code points, so a multibyte character counts as one of the
        // seven.
        if (text::length(trimmed) == 7 && trimmed.front() == '#')
            return text::to_lower(trimmed);
        return fallback;
    }
    if (const auto color = rgb_of_list(value))
        return to_hex_color(*color);
    return fallback;
}

} // namespace vormelle
