// "vormelle-tool split FILE": the slides the split engine cuts from an already prepared script, as JSON.

#include "core/script/split_settings.h"
#include "import/extract_subtitles.h"
#include "tool/tool_command.h"
#include "tool/tool_input.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <optional>

namespace vormelle::tool {
namespace {

    // The optional fields stay empty unless given, so the profile's own target and soft minimum
    // apply; the two flags only ever turn a behaviour off.
    struct SplitOptions {
        std::string file;
        std::string profile = std::string(kDefaultSplitProfile);
        int chars = 40;
        int lines = 2;
        std::optional<int> target;
        std::optional<int> soft_min;
        bool no_merge_orphans = false;
        bool no_preserve_dialogue = false;
    };

    // Values outside the show's bounds are brought within them, as the console does, rather than refused.
    SplitSettings settings_from(const SplitOptions& options)
    {
        // Only what the operator gave becomes an override: without --no-merge-orphans,
        // merge_orphans is left unset and keeps the profile's value.
        SplitSettingsOverrides overrides;
        overrides.target_chars_per_slide = options.target;
        overrides.soft_min_chars_per_slide = options.soft_min;
        if (options.no_merge_orphans)
            overrides.merge_orphans = false;
        if (options.no_preserve_dialogue)
            overrides.preserve_dialogue_lines = false;
        // Profile defaults for the given chars and lines come first, then the overrides, then the
        // bounding, so an out-of-range override such as a huge --target is clamped as well.
        return bounded_split_settings(
            SplitSettings::for_profile(options.profile, options.chars, options.lines).with_overrides(overrides));
    }

    void setup_split(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("split",
            "Split a prepared script (a text file, or - for standard input) into slides and print them as a JSON "
            "array of strings. A document or binary data is refused. Errors go to standard error and the exit "
            "status is 1.");
        // Shared so the bound option fields outlive this function until the callback runs.
        auto options = std::make_shared<SplitOptions>();
        command->add_option("FILE", options->file, "The prepared script, or - for standard input")->required();
        command->add_option("--profile", options->profile, "theatre_dialogue, balanced or dense_compact")
            ->capture_default_str();
        // capture_default_str shows the current default in the help text; the 5-240 range is not
        // checked here but by the bounding in settings_from.
        command->add_option("--chars", options->chars, "Characters per projected line (5-240)")->capture_default_str();
        command->add_option("--lines", options->lines, "Lines per slide (1-12)")->capture_default_str();
        command->add_option("--target", options->target, "Preferred characters per slide (default: from the profile)");
        command->add_option("--soft-min", options->soft_min, "Slides shorter than this are not closed early");
        command->add_flag("--no-merge-orphans", options->no_merge_orphans, "Leave tiny slides on their own");
        command->add_flag(
            "--no-preserve-dialogue", options->no_preserve_dialogue, "Cut speaker lines like any other text");
        // The input is read and screened before splitting; a refused input throws ToolError before
        // anything is printed, so standard output holds either the whole JSON array or nothing.
        command->callback([options] {
            const auto slides = smart_split(
                read_prepared_text(options->file), options->chars, options->lines, settings_from(*options));
            // dump(2) prints the array indented by two spaces, one slide string per element.
            std::cout << nlohmann::json(slides).dump(2) << std::endl;
        });
    }

    const CommandRegistrar split_registrar(setup_split);

} // namespace
} // namespace vormelle::tool
