#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace vormelle {

// Reads JSON text into an insertion-ordered value: the same value as nlohmann::ordered_json::parse gives (members
// in the order of the text, a repeated key keeping its first place and its last value) and the same exceptions
// with the same messages, in time linear in the text. The library's own reading looks up every key by a linear
// scan of the members before it, and copies the members it has already read each time an object grows, so a
// project with thousands of translation cache entries would open in quadratic time.
nlohmann::ordered_json read_ordered_json(std::string_view text);

} // namespace vormelle
