#pragma once

#include "output/projection_packet.h"
#include "output/web_backend.h"

#include <string>

namespace vormelle::testing {

// A packet of a three-language show as the controller would send it: French first, German second translation.
// Settings for a backend under test (designated initialisers would warn about the fields left out).
inline WebBackendSettings web_settings(int port, bool lan = false, const std::string& public_base_url = {})
{
    WebBackendSettings settings;
    settings.port = port;
    settings.lan = lan;
    settings.public_base_url = public_base_url;
    return settings;
}

inline ProjectionPacket show_packet(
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
    ProjectionPacket packet = build_projection_packet(arguments);
    packet.diagnostics.show_title = "Rosa & Co";
    return packet;
}

} // namespace vormelle::testing
