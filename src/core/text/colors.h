#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vormelle {

// An RGB colour, each channel 0-255.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kWhite { 255, 255, 255 };
inline constexpr Rgb kBlack { 0, 0, 0 };

// "#rrggbb" in lower case.
std::string to_hex_color(Rgb color);

// A colour value as messages carry it: a string of exactly six hexadecimal digits once trimmed and stripped of
// one leading "#", or a list whose first three items are numbers (each clamped to 0-255). Anything else gives
// `fallback` and a debug log line.
Rgb rgb(const nlohmann::json& value, Rgb fallback);
Rgb rgb(const nlohmann::ordered_json& value, Rgb fallback);

// The colour text of a projection packet: a string that, trimmed, starts with "#" and is seven characters long is
// kept lower-cased (its digits are not checked, as browsers read it as it stands); a list of three numbers is
// written as "#rrggbb" after clamping; anything else gives `fallback`.
std::string packet_color(const nlohmann::ordered_json& value, const std::string& fallback);

} // namespace vormelle
