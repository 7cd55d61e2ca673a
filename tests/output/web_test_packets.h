#pragma once

#include "output/projection_packet.h"

#include <string>

namespace vormelle::testing {

// A packet of a three-language show as the controller would send it: French first, German second translation.
inline nlohmann::ordered_json show_packet(
    const std::string& original, const std::string& french, const std::string& german = "Hallo", int slide_index = 0)
{
    ProjectionPacketArguments arguments;
    arguments.slide_index = slide_index;
    arguments.slide_count = 12;
    arguments.original = original;
    arguments.translation_1 = french;
    arguments.translation_2 = german;
    arguments.original_visible = true;
    arguments.language_1 = "fr";
    arguments.language_2 = "de";
    arguments.composed_text = original;
    auto packet = build_projection_packet(arguments).to_dict();
    packet["diagnostics"]["show_title"] = "Rosa & Co";
    return packet;
}

} // namespace vormelle::testing
