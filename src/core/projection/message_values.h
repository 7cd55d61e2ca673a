#pragma once

#include <optional>

#include <nlohmann/json_fwd.hpp>

// How the projection's messages and packets read a single value, as the older message generation meant it: the same
// rules on both ends and in both message generations.
namespace vormelle {

// The truth value of a message value: null, false, 0, 0.0 and empty strings, lists and maps are false; everything
// else is true.
bool message_truth(const nlohmann::ordered_json& value);

// A finite number: integers, floats and booleans (1 or 0), or a string holding one.
std::optional<double> message_number(const nlohmann::ordered_json& value);

// An integer read the same way; floats are cut toward zero, and a string must hold an integer.
std::optional<long long> message_integer(const nlohmann::ordered_json& value);

} // namespace vormelle
