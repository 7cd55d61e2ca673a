// "vormelle-tool update PROJECT NEW_SCRIPT -o OUT [--report CSV]": a show updated from a revised draft of its
// script, its translations kept where the text is, through the same operations as the console's File menu.

#include "core/project/project_io.h"
#include "show/script_revision.h"
#include "show/show_controller.h"
#include "show/split_engine_splitter.h"
#include "tool/tool_command.h"
#include "tool/tool_input.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace vormelle::tool {
namespace {

    namespace fs = std::filesystem;

    struct UpdateOptions {
        std::string project;
        std::string script;
        std::string output;
        std::string report;
    };

    void update_project(const UpdateOptions& options)
    {
        ShowController show;
        attach_split_engine(show);
        show.load_project(options.project);
        // Checked after the project loads and before the script is read, so a file named as plain
        // text but holding binary data is refused with the tool's own message.
        require_readable_as_document(options.script);
        const ScriptRevision revision = read_revised_script(show, options.script);
        // Written before the revision is applied, so the report exists even when the update then
        // fails.
        if (!options.report.empty())
            write_revision_report(revision, options.report);
        // Any outcome but applied ends the tool with status 1 and saves nothing.
        if (apply_revised_script(show, revision) != RevisionOutcome::applied)
            throw ToolError("The show could not be updated from " + options.script);
        const fs::path output(options.output);
        // JSON format when the output path is a JSON path or has no extension, the same rule
        // translate uses.
        show.save_project(output, project_format::is_json_path(output) || !output.has_extension());
        // The counts are printed only after the save has succeeded.
        std::cout << revision.summary << std::endl;
    }

    void setup_update(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("update",
            "Update a project from a revised script: unchanged slides keep their translations, reworded ones keep "
            "them to be reviewed; prints the counts");
        // Shared so the bound option fields live until the callback runs.
        auto options = std::make_shared<UpdateOptions>();
        command->add_option("PROJECT", options->project, "Any project file")->required();
        command->add_option("NEW_SCRIPT", options->script, "The revised script: text, OpenDocument, Word, RTF or HTML")
            ->required();
        command->add_option("-o,--output", options->output, "The updated project file to write")->required();
        command->add_option("--report", options->report,
            "Also write the list of kept, changed, moved, added and "
            "removed slides as CSV");
        command->callback([options] { update_project(*options); });
    }

    const CommandRegistrar update_registrar(setup_update);

} // namespace
} // namespace vormelle::tool
