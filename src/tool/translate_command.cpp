// "vormelle-tool translate": runs one machine-translation job over a project headless, with the controller's own
// job, and saves the result. Prints the estimate, one line per written slide and the final counts.

#include "core/app/logging.h"
#include "core/project/project_io.h"
#include "core/text/text.h"
#include "show/show_controller.h"
#include "show/split_engine_splitter.h"
#include "tool/tool_command.h"
#include "translation/language_registry.h"

#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_sinks.h>

#include <iostream>
#include <memory>
#include <mutex>

namespace vormelle::tool {
namespace {

    namespace fs = std::filesystem;

    // Longest part of a slide's text shown in one progress line.
    constexpr std::size_t kProgressPreview = 60;

    struct TranslateOptions {
        std::string project;
        bool missing = false;
        bool automatic = false;
        bool secondary = false;
        std::string target;
        std::string source;
        std::string output;
    };

    // Without --auto the kind rests on --secondary alone: missing_secondary with it,
    // missing_primary without.
    TranslationJobKind job_kind(const TranslateOptions& options)
    {
        if (options.automatic) {
            if (options.secondary)
                throw ToolError("--auto fills translation 1 only; use --missing --secondary for translation 2");
            return TranslationJobKind::automatic;
        }
        return options.secondary ? TranslationJobKind::missing_secondary : TranslationJobKind::missing_primary;
    }

    void run_translate(const TranslateOptions& options)
    {
        // Chosen first, so the --auto with --secondary conflict is refused before the project is
        // loaded.
        const TranslationJobKind kind = job_kind(options);
        // The job's own lines (a slide that failed, a block answered short) on standard error; standard output
        // keeps the estimate, the progress and the counts.
        auto log_sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        add_log_sink(log_sink);
        // Removes the sink on every way out of this function, including each ToolError thrown
        // below, so the shared logger keeps no sink of a finished run.
        struct SinkRemoval {
            spdlog::sink_ptr sink;
            ~SinkRemoval() { remove_log_sink(sink); }
        } removal { log_sink };
        ShowController show;
        attach_split_engine(show);
        show.load_project(options.project);

        // The target is checked against the registry of the provider named in the loaded settings;
        // a translation 2 job sets the secondary language, the other kinds set the selected one.
        if (!options.target.empty()) {
            const std::string code = language_code_from_choice(options.target);
            if (!load_language_registry(show.settings().translation_provider).contains(code))
                throw ToolError("Unknown target language: " + options.target);
            if (kind == TranslationJobKind::missing_secondary)
                show.set_secondary_language(code);
            else
                show.set_selected_language(code);
        }
        // Written into the project's settings; without --source the project's own original
        // language stays.
        if (!options.source.empty()) {
            const std::string code = language_code_from_choice(options.source);
            show.update_settings(
                [&code](ShowSettings& settings) { settings.original_language = code; }, SettingsChange::project);
        }

        // The job logs why its client could not be made; the tool also ends with that reason and saves nothing.
        auto client_failure = std::make_shared<std::string>();
        // The wrapper stores why the configured factory failed in a string shared with this
        // function and rethrows, so the job still sees the failure and the tool can report it
        // afterwards.
        const TranslationClientFactory configured = configured_translation_client_factory();
        show.translation_jobs().set_client_factory(
            [configured, client_failure](const std::string& source, const std::string& target) {
                try {
                    return configured(source, target);
                } catch (const std::exception& failure) {
                    *client_failure = failure.what();
                    throw;
                }
            });
        // Both counters are updated by the progress hook, which captures them by reference, so the
        // job must be waited for before this function returns.
        std::size_t written = 0;
        std::size_t errors = 0;
        const std::size_t total = show.slide_count();
        show.translation_jobs().set_progress_hook([&](const TranslationProgress& progress) {
            ++written;
            // A slide whose text comes back as the marker "(erreur)" counts both as written and as
            // failed.
            if (progress.text == "(erreur)")
                ++errors;
            std::string line = text::slice(progress.text, 0, kProgressPreview);
            // Line breaks become spaces so each slide stays on one line of output.
            for (char& byte : line) {
                if (byte == '\n' || byte == '\r')
                    byte = ' ';
            }
            // index is zero-based: index 0 of 12 slides prints "Slide 1/12".
            std::cout << "Slide " << progress.index + 1 << "/" << total << ": " << line << std::endl;
        });

        // Computed and printed before the job starts, so the estimate precedes every progress
        // line.
        const long long estimate = show.translation_jobs().estimate(kind);
        std::cout << "Estimate: " << estimate << " characters" << std::endl;
        switch (kind) {
        case TranslationJobKind::automatic:
            show.start_translation_job(TranslationJobKind::automatic);
            break;
        case TranslationJobKind::missing_primary:
            show.start_translation_job(TranslationJobKind::missing_primary);
            break;
        case TranslationJobKind::missing_secondary:
            show.start_translation_job(TranslationJobKind::missing_secondary);
            break;
        }
        // Blocks until the job ends; only then are the counters and the client failure final.
        show.translation_jobs().wait();
        // The throw comes before the save, so a job whose client could not be made writes no
        // project file.
        if (!client_failure->empty())
            throw ToolError("Translation could not start: " + *client_failure);

        const fs::path target(options.output);
        // The second argument is true when the output path is a JSON path or has no extension at
        // all, e.g. a plain "show".
        show.save_project(target, project_format::is_json_path(target) || !target.has_extension());
        // The monthly count is read from the settings after the job, so it includes the characters
        // this run sent.
        std::cout << "Translated " << written << " slides, " << errors << " failed; "
                  << show.settings().translation_chars_sent_monthly << " characters counted this month" << std::endl;
    }

    void setup_translate(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("translate",
            "Fill translations of a project by machine translation (the service of settings.json or "
            "VORMELLE_TRANSLATE_KEY / VORMELLE_TRANSLATE_URL) and save the result");
        auto options = std::make_shared<TranslateOptions>();
        command->add_option("PROJECT", options->project, "Any project file")->required();
        auto* missing
            = command->add_flag("--missing", options->missing, "Fill only slides without a translation (the default)");
        auto* automatic = command->add_flag("--auto", options->automatic,
            "Translate every slide of translation 1 by blocks; validated and locked "
            "translations stay");
        // Giving both --missing and --auto is refused when the command line is parsed.
        missing->excludes(automatic);
        command->add_flag("--secondary", options->secondary, "Fill translation 2 instead of translation 1");
        command->add_option("--target", options->target, "Target language code (or \"Name - code\")");
        command->add_option("--source", options->source, "Source language code (default: the project's, often auto)");
        command->add_option("-o,--output", options->output, "Where to save the translated project")->required();
        command->callback([options] { run_translate(*options); });
    }

    const CommandRegistrar translate_registrar(setup_translate);

} // namespace
} // namespace vormelle::tool
