// "vormelle-tool prepare FILE": the script as the import prepares it before splitting, or its protected terms.

#include "core/script/script_import.h"
#include "import/document_import.h"
#include "tool/tool_command.h"
#include "tool/tool_input.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace vormelle::tool {
namespace {

    struct PrepareOptions {
        std::string file;
        bool terms = false;
    };

    void setup_prepare(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("prepare",
            "Normalise and prepare a script as the import does: speakers as \"Name: text\", cues as \"# LABEL: "
            "body\", black slides as \"#BLACK\". Errors go to standard error and the exit status is 1.");
        auto options = std::make_shared<PrepareOptions>();
        command->add_option("FILE", options->file, "The script to prepare")->required();
        command->add_flag("--terms", options->terms,
            "Print the protected terms (character names) instead, one a line, longest first");
        command->callback([options] {
            // Checked before anything is read, so an unreadable file fails here rather than inside
            // the document reader.
            require_readable_as_document(options->file);
            // Order matters: the document text is read, normalised as the import does, and only
            // then prepared as a theatre script.
            const PreparedScript prepared
                = prepare_theatre_script_text(normalize_import_text(read_text_document(options->file)));
            // Terms print in the order protected_terms holds them; nothing here sorts them.
            if (options->terms) {
                for (const auto& term : prepared.protected_terms)
                    std::cout << term << '\n';
            } else {
                std::cout << prepared.text << '\n';
            }
            // Lines end with '\n', which does not flush, so the flush makes sure all output is
            // written before the command returns.
            std::cout.flush();
        });
    }

    const CommandRegistrar prepare_registrar(setup_prepare);

} // namespace
} // namespace vormelle::tool
