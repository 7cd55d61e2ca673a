// "vormelle-tool read FILE": the text the import would start from, as the document reader gives it.

#include "import/document_import.h"
#include "tool/tool_command.h"
#include "tool/tool_input.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace vormelle::tool {
namespace {

    void setup_read(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("read",
            "Print the text read from a script document (.txt, .md, .srt, .vtt, .odt, .ott, .fodt, .docx, .docm, "
            ".rtf, .html and kin), one paragraph a line with *italic* and **bold** markers; a final newline is "
            "added when the text lacks one. Errors go to standard error and the exit status is 1.");
        // Shared so the path CLI11 fills stays alive for the callback that reads it after
        // setup_read returns.
        auto file = std::make_shared<std::string>();
        command->add_option("FILE", *file, "The document to read")->required();
        command->callback([file] {
            // Called before the read, so a file it refuses never reaches read_text_document.
            require_readable_as_document(*file);
            const std::string text = read_text_document(*file);
            std::cout << text;
            // Text that already ends in a newline is printed as it is; "a" gets one added, and
            // empty text prints a single blank line.
            if (text.empty() || text.back() != '\n')
                std::cout << '\n';
            // Flushed explicitly, since nothing above ends with std::endl.
            std::cout.flush();
        });
    }

    const CommandRegistrar read_registrar(setup_read);

} // namespace
} // namespace vormelle::tool
