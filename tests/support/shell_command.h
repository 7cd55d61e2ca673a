#pragma once

#include <filesystem>
#include <string>

namespace vormelle::testing {

// What a shell command line printed on standard output; empty when it could not run.
std::string command_output(const std::string& command);

// Runs `xdotool arguments` quietly; whether it succeeded.
bool xdotool(const std::string& arguments);

// The text of the QR code in a PNG image, decoded by an independent reader (zbar) as a phone would; empty when
// nothing was found.
std::string decode_qr_code(const std::filesystem::path& png);

} // namespace vormelle::testing
