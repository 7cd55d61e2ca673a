// "vormelle-tool search": lists where a word or pattern occurs in a project's originals and translation 1, or
// replaces every occurrence and saves the result, through the same operations as the console's search window.

#include "core/project/project_io.h"
#include "core/search/occurrences.h"
#include "core/text/text.h"
#include "show/show_controller.h"
#include "show/split_engine_splitter.h"
#include "tool/tool_command.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace vormelle::tool {
namespace {

    namespace fs = std::filesystem;

    // Characters of context shown on each side of a match when listing.
    constexpr std::size_t kContextCharacters = 30;

    // An empty field searches both originals and translation; no replacement means list mode, and
    // a replacement means replace and save.
    struct SearchCommandOptions {
        std::string project;
        std::string token;
        bool regex = false;
        bool case_sensitive = false;
        bool word = false;
        std::string field;
        std::optional<std::string> replacement;
        std::string output;
    };

    // The match in brackets with some text on each side, on one line.
    std::string in_context(const search::Occurrence& occurrence)
    {
        const std::string& text = occurrence.slide_text;
        const auto start = static_cast<std::size_t>(occurrence.start);
        const auto end = static_cast<std::size_t>(occurrence.end);
        // Example: a 5-character match at 45 in a 100-character text shows from 15, so both
        // ellipses appear, since 15 is above 0 and 50 plus 30 is below 100. A match at 10 starts
        // from 0, with no leading ellipsis.
        const std::size_t from = start > kContextCharacters ? start - kContextCharacters : 0;
        std::string line = (from > 0 ? "…" : "") + text::slice(text, from, start) + "[" + text::slice(text, start, end)
            + "]" + text::slice(text, end, end + kContextCharacters)
            + (end + kContextCharacters < text::length(text) ? "…" : "");
        // Line breaks and tabs become spaces so each occurrence stays on one output line.
        for (char& c : line) {
            if (c == '\n' || c == '\r' || c == '\t')
                c = ' ';
        }
        return line;
    }

    void run_search(const SearchCommandOptions& options)
    {
        // Given in the order case sensitivity, whole word, regex.
        const search::SearchOptions search_options { options.case_sensitive, options.word, options.regex };
        try {
            // Compiled first, so an invalid pattern is reported before the project is even opened.
            [[maybe_unused]] const search::SearchPattern validated(options.token, search_options);
        } catch (const search::PatternError& error) {
            throw ToolError(error.what());
        }
        // The split engine is attached before the project loads; load errors are not caught here
        // and leave as they are thrown.
        ShowController show;
        attach_split_engine(show);
        show.load_project(options.project);
        // "orig" and "tr" pick one field; anything else, including the empty default, searches
        // both.
        const search::SearchScope scope = options.field == "orig" ? search::SearchScope::original
            : options.field == "tr"                               ? search::SearchScope::translation
                                                                  : search::SearchScope::both;
        std::vector<search::Occurrence> found;
        try {
            // The token goes in as a one-element list; a PatternError here also becomes a
            // ToolError.
            found = search::find_occurrences(show.show().records(), { options.token }, search_options, scope);
        } catch (const search::PatternError& error) {
            throw ToolError(error.what());
        }
        if (!options.replacement) {
            // Slide numbers are printed 1-based; with no match, only "0 occurrence(s)" is printed.
            for (const search::Occurrence& occurrence : found)
                std::cout << "Slide " << occurrence.slide_idx + 1 << " (" << occurrence.where
                          << "): " << in_context(occurrence) << '\n';
            std::cout << found.size() << " occurrence(s)" << std::endl;
            return;
        }
        // All found occurrences are replaced in one batch, with the same options that found them.
        show.replace_occurrences_batch(found, *options.replacement, search_options);
        const fs::path target = fs::path(options.output);
        // JSON save mode is chosen when the target has a JSON path or no extension at all; the
        // path that save_project returns is the one printed.
        const fs::path written
            = show.save_project(target, project_format::is_json_path(target) || !target.has_extension());
        std::cout << "Replaced " << found.size() << " occurrence(s)" << '\n' << written.string() << std::endl;
    }

    void setup_search(CLI::App& tool)
    {
        auto* command = tool.add_subcommand(
            "search", "List where TOKEN occurs in the originals and translation 1, or replace it and save");
        auto options = std::make_shared<SearchCommandOptions>();
        command->add_option("PROJECT", options->project, "Any project file")->required();
        command->add_option("TOKEN", options->token, "The word, phrase or (with --regex) pattern")->required();
        command->add_flag("--regex", options->regex, "TOKEN is a regular expression");
        command->add_flag("--case", options->case_sensitive, "Match letter case");
        command->add_flag("--word", options->word, "Match whole words only");
        command->add_option("--field", options->field, "Search only the originals (orig) or translation 1 (tr)")
            ->check(CLI::IsMember({ "orig", "tr" }));
        auto* replace = command->add_option("--replace", options->replacement,
            "Replace every occurrence by TEXT (\\1 names a group of a --regex pattern) and save");
        // Together with the next line, this makes --replace and --output each require the other.
        command->add_option("-o,--output", options->output, "Where --replace saves")->needs(replace);
        replace->needs(command->get_option("--output"));
        command->callback([options] { run_search(*options); });
    }

    // Registers setup_search with CommandRegistrar at static initialisation.
    const CommandRegistrar search_registrar(setup_search);

} // namespace
} // namespace vormelle::tool
