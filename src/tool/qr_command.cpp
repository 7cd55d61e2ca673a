// "vormelle-tool qr TEXT OUT.png": writes the QR code the console would print for a link.

#include "core/qr/qr_code.h"
#include "tool/tool_command.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

namespace vormelle::tool {
namespace {

    // Filled by CLI11 from the command line; scale and border keep 8 and 4 when their options are
    // not given.
    struct QrOptions {
        std::string text;
        std::string output;
        int scale = 8;
        int border = 4;
    };

    void setup_qr(CLI::App& tool)
    {
        // Held by a shared pointer that the callback captures, so the fields CLI11 writes into
        // still exist when the callback runs after setup_qr has returned.
        auto options = std::make_shared<QrOptions>();
        auto* command = tool.add_subcommand("qr", "Write TEXT (an audience link) as a QR-code PNG image");
        command->add_option("TEXT", options->text, "Text to encode (at most 134 UTF-8 bytes)")->required();
        command->add_option("OUT", options->output, "PNG file to write")->required();
        command->add_option("--scale", options->scale,
            "Pixels per module (2 to " + std::to_string(kMaximumQrScale) + "; less counts as 2)");
        command->add_option("--border", options->border,
            "Quiet zone in modules (0 to " + std::to_string(kMaximumQrBorder) + "; less counts as 0)");
        // Prints whatever write_qr_png returns and turns its QrCodeError into a ToolError with the
        // same text.
        command->callback([options] {
            try {
                std::cout << write_qr_png(options->text, options->output, options->scale, options->border) << std::endl;
            } catch (const QrCodeError& error) {
                throw ToolError(error.what());
            }
        });
    }

    // Built at namespace scope, so setup_qr is handed to CommandRegistrar during static
    // initialisation.
    const CommandRegistrar qr_registrar(setup_qr);

} // namespace
} // namespace vormelle::tool
