// "vormelle-tool preflight": checks that every slide of a project fits the projection frame, optionally fits the
// failing ones smaller and saves the result. Exit status 0 when every slide fits, 3 when some do not.

#include "core/project/project_io.h"
#include "core/projection/style_values.h"
#include "core/text/text.h"
#include "show/show_controller.h"
#include "show/split_engine_splitter.h"
#include "tool/tool_command.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace vormelle::tool {
namespace {

    namespace fs = std::filesystem;

    // Exit status for a report that is not OK; run_preflight throws it as a ToolExitStatus after
    // the report has been printed.
    constexpr int kSlidesDoNotFit = 3;

    // Parsed command-line values, filled by CLI11 before the callback runs; min_size and output
    // are accepted only together with --autofit, and an empty output means save over the project
    // file.
    struct PreflightOptions {
        std::string project;
        bool json = false;
        bool autofit = false;
        int min_size = 14;
        std::string output;
    };

    // One issue as JSON, keys kept in this order by ordered_json; slide_number() is asked of the
    // issue, not stored in it.
    nlohmann::ordered_json issue_json(const preflight::PreflightIssue& issue)
    {
        return {
            { "slide_number", issue.slide_number() },
            { "stable_id", issue.stable_id },
            { "effective_font_size", issue.effective_font_size },
            { "labels", issue.problem_labels() },
            { "message", issue.message },
            { "hidden_line_count", issue.hidden_line_count },
            { "horizontal_overflow", issue.horizontal_overflow },
            { "vertical_overflow", issue.vertical_overflow },
        };
    }

    nlohmann::ordered_json change_json(const preflight::AutoFitChange& change)
    {
        return {
            { "slide_number", change.slide_number() },
            { "stable_id", change.stable_id },
            { "old_effective_size", change.old_effective_size },
            { "new_effective_size", change.new_effective_size },
            { "old_offset", change.old_offset },
            { "new_offset", change.new_offset },
            { "solved", change.solved },
            { "message", change.message },
        };
    }

    // Auto-fit changes come first, then every remaining issue, then one summary line whose wording
    // depends on whether the report is OK.
    void print_text(const preflight::PreflightReport& report, const std::vector<preflight::AutoFitChange>& changes)
    {
        for (const preflight::AutoFitChange& change : changes) {
            // A solved change ends with "(fits)"; an unsolved one shows its message in parentheses
            // instead.
            std::cout << "Auto-fit slide " << change.slide_number() << ": " << change.old_effective_size << " -> "
                      << change.new_effective_size << " px" << (change.solved ? " (fits)" : " (" + change.message + ")")
                      << '\n';
        }
        for (const preflight::PreflightIssue& issue : report.issues) {
            std::cout << "Slide " << issue.slide_number() << " [" << issue.stable_id << "] "
                      << issue.effective_font_size << " px: " << text::join(issue.problem_labels(), ", ") << ": "
                      << issue.message << '\n';
        }
        if (report.ok())
            std::cout << "Preflight OK: " << report.checked_slides << " slides checked" << std::endl;
        else
            std::cout << "Preflight: " << report.issue_count() << " issue(s) over " << report.checked_slides
                      << " slides" << std::endl;
    }

    // Loads the project, optionally fits and saves, then reports on the show as it now stands; the
    // saved file is written before any output and even when some slides still do not fit.
    void run_preflight(const PreflightOptions& options)
    {
        ShowController show;
        attach_split_engine(show);
        show.load_project(options.project);
        std::vector<preflight::AutoFitChange> changes;
        if (options.autofit) {
            changes = show.auto_fit_preflight_issues({}, options.min_size);
            const fs::path target = options.output.empty() ? fs::path(options.project) : fs::path(options.output);
            // Same format rule as the console's plain save: JSON for a JSON-style name or a name
            // without an extension, grouped text otherwise.
            show.save_project(target, project_format::is_json_path(target) || !target.has_extension());
        }
        // Auto-fit ends with a check of the fitted show; without it, the check runs now.
        const auto fitted = options.autofit ? show.preflight().last_report() : std::nullopt;
        // When auto-fit left no last report, the check still runs here, so a report always exists.
        const preflight::PreflightReport report = fitted ? *fitted : show.run_preflight_check();
        if (options.json) {
            nlohmann::ordered_json result = nlohmann::ordered_json::object();
            result["ok"] = report.ok();
            result["checked_slides"] = report.checked_slides;
            result["issues"] = nlohmann::ordered_json::array();
            for (const auto& issue : report.issues)
                result["issues"].push_back(issue_json(issue));
            if (options.autofit) {
                result["autofit"] = nlohmann::ordered_json::array();
                for (const auto& change : changes)
                    result["autofit"].push_back(change_json(change));
            }
            // Indented by two spaces; the replace handler keeps invalid UTF-8 in slide text from
            // making dump throw.
            std::cout << result.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << std::endl;
        } else {
            print_text(report, changes);
        }
        // Thrown only after the report has gone to standard output, so a caller gets both the
        // report and status 3.
        if (!report.ok())
            throw ToolExitStatus { kSlidesDoNotFit };
    }

    void setup_preflight(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("preflight",
            "Check that every slide fits the projection frame (exit status 3 when some do not); --autofit lowers "
            "the failing slides' size and saves the project");
        // Held by a shared pointer so the options outlive setup_preflight and stay valid when the
        // callback captures them.
        auto options = std::make_shared<PreflightOptions>();
        command->add_option("PROJECT", options->project, "Any project file")->required();
        command->add_flag("--json", options->json, "Print the report as JSON");
        auto* autofit = command->add_flag("--autofit", options->autofit, "Fit the failing slides smaller and save");
        // The range comes from the style limits for font size; needs(autofit) makes CLI11 refuse
        // --min-size without --autofit.
        command->add_option("--min-size", options->min_size, "Smallest effective size auto-fit goes down to")
            ->check(CLI::Range(style_ranges::font_size.minimum, style_ranges::font_size.maximum))
            ->needs(autofit);
        // Also requires --autofit, since only auto-fit saves anything.
        command->add_option("-o,--output", options->output, "Where --autofit saves (default: the project itself)")
            ->needs(autofit);
        command->callback([options] { run_preflight(*options); });
    }

    const CommandRegistrar preflight_registrar(setup_preflight);

} // namespace
} // namespace vormelle::tool
