// "vormelle-tool import | info | convert | export | apply-corrections": projects without the console, through the
// same controller operations the console calls.

#include "core/project/project_io.h"
#include "core/script/script_import.h"
#include "import/document_import.h"
#include "import/extract_subtitles.h"
#include "show/document_slides.h"
#include "show/project_settings.h"
#include "show/show_controller.h"
#include "show/split_engine_splitter.h"
#include "tool/tool_command.h"
#include "tool/tool_input.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <map>
#include <memory>
#include <optional>

namespace vormelle::tool {
namespace {

    namespace fs = std::filesystem;

    // The console's plain save chooses the format from the name: JSON for ".sproj", ".json" and names without an
    // extension, grouped text otherwise.
    fs::path save_by_extension(ShowController& show, const fs::path& path)
    {
        return show.save_project(path, project_format::is_json_path(path) || !path.has_extension());
    }

    // Opens a project of any readable format into the controller.
    void open_into(ShowController& show, const fs::path& path) { show.load_project(path); }

    // chars is optional; when absent the show keeps its default max_length.
    struct ImportOptions {
        std::string document;
        std::string output;
        std::optional<int> chars;
    };

    void import_document(const ImportOptions& options)
    {
        ShowController show;
        attach_split_engine(show);
        // Applied before slides_of_document, because the split reads show.settings(); set later,
        // the slides would be cut at the default length.
        if (options.chars)
            show.update_settings([&](ShowSettings& s) { s.max_length = *options.chars; }, SettingsChange::project);
        require_readable_as_document(options.document);
        const DocumentSlides document = slides_of_document(read_text_document(options.document), show.settings());
        const std::vector<std::string>& slides = document.slides;
        const PreparedScript& prepared = document.prepared;
        // The slides are replaced by a snapshot built from the texts alone.
        show.restore_state(snapshot_of_texts(slides));
        // Copying into a set drops duplicate terms.
        show.protected_terms()
            = std::set<std::string>(prepared.protected_terms.begin(), prepared.protected_terms.end());
        // The prepared script text is kept as the project's original text.
        show.project_identity().original_text = prepared.text;
        save_by_extension(show, options.output);
        // The count is printed only after the save has returned.
        std::cout << show.slide_count() << std::endl;
    }

    // Counts slides per type with classify_slide_text; all five listed types appear even at zero,
    // because counts[type] inserts 0. With 10 slides of which 2 are black, black is 2 and comment
    // 0.
    nlohmann::ordered_json summary(ShowController& show)
    {
        std::map<SlideType, int> counts;
        show.show().records().for_each(
            [&counts](std::size_t, const SlideRecord& slide) { ++counts[classify_slide_text(slide.text)]; });
        nlohmann::ordered_json types = nlohmann::ordered_json::object();
        for (const auto type :
            { SlideType::normal, SlideType::black, SlideType::comment, SlideType::sound, SlideType::didascalie })
            types[std::string(to_string(type))] = counts[type];
        nlohmann::ordered_json result = nlohmann::ordered_json::object();
        result["slide_count"] = show.slide_count();
        result["slide_types"] = types;
        result["translation_status"] = show.translation_status_counts();
        // translation_1 reports selected_language and translation_2 secondary_language.
        result["languages"] = { { "original", show.settings().original_language },
            { "translation_1", show.settings().selected_language },
            { "translation_2", show.settings().secondary_language } };
        result["project_id"] = show.project_identity().current_project_id;
        result["show_id"] = show.project_identity().current_show_id;
        return result;
    }

    void setup_import(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("import",
            "Import a script document into a new project (JSON for .sproj, .json or no extension, grouped text "
            "otherwise) and print the slide count");
        auto options = std::make_shared<ImportOptions>();
        command->add_option("DOCUMENT", options->document, "Text, OpenDocument, Word, RTF or HTML document")
            ->required();
        command->add_option("-o,--output", options->output, "The project file to write")->required();
        command->add_option("--chars", options->chars, "Characters per projected line (5-240)");
        command->callback([options] { import_document(*options); });
    }

    void setup_info(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("info", "Print a JSON summary of a project");
        auto project = std::make_shared<std::string>();
        command->add_option("PROJECT", *project, "Any project file")->required();
        command->callback([project] {
            ShowController show;
            attach_split_engine(show);
            open_into(show, *project);
            std::cout << summary(show).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                      << std::endl;
        });
    }

    void setup_convert(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("convert", "Open any readable project and save it in OUT's format");
        // first holds IN, second OUT; shared so the callback can read them after setup returns.
        auto paths = std::make_shared<std::pair<std::string, std::string>>();
        command->add_option("IN", paths->first, "Any project file")->required();
        command->add_option("OUT", paths->second, "The project file to write")->required();
        command->callback([paths] {
            ShowController show;
            attach_split_engine(show);
            open_into(show, paths->first);
            // Prints the path save_project returns, not the OUT argument as typed.
            std::cout << save_by_extension(show, paths->second).string() << std::endl;
        });
    }

    struct ExportOptions {
        bool csv = false;
        bool txt = false;
        bool html = false;
        std::string project;
        std::string output;
    };

    void setup_export(CLI::App& tool)
    {
        auto* command = tool.add_subcommand("export", "Write the CSV sheet, the emergency text or the HTML page");
        auto options = std::make_shared<ExportOptions>();
        auto* format = command->add_option_group("format");
        format->add_flag("--csv", options->csv, "CSV sheet, one row per slide");
        format->add_flag("--txt", options->txt, "Emergency text file");
        format->add_flag("--html", options->html, "HTML review page");
        // Exactly one of --csv, --txt and --html must be given.
        format->require_option(1);
        command->add_option("PROJECT", options->project, "Any project file")->required();
        command->add_option("OUT", options->output, "The file to write")->required();
        command->callback([options] {
            ShowController show;
            attach_split_engine(show);
            open_into(show, options->project);
            // The flags are tried in order, CSV, then text, with HTML as the remaining case.
            const fs::path written = options->csv ? show.export_project_csv(options->output)
                : options->txt                    ? show.export_project_emergency_txt(options->output)
                                                  : show.export_project_html(options->output);
            std::cout << written.string() << std::endl;
        });
    }

    struct CorrectionOptions {
        std::string project;
        std::string sheet;
        std::string output;
    };

    void setup_apply_corrections(CLI::App& tool)
    {
        auto* command = tool.add_subcommand(
            "apply-corrections", "Apply a corrected CSV sheet to a project and save it (to OUT when given)");
        auto options = std::make_shared<CorrectionOptions>();
        command->add_option("PROJECT", options->project, "Any project file")->required();
        command->add_option("CSV", options->sheet, "The corrected sheet")->required();
        command->add_option("-o,--output", options->output, "Where to save (default: the project itself)");
        command->callback([options] {
            ShowController show;
            attach_split_engine(show);
            open_into(show, options->project);
            // The number of corrections applied is printed only after the project has been saved.
            const std::size_t applied = show.import_corrections_csv(options->sheet);
            // With no -o the corrected project overwrites the file it came from.
            const fs::path target = options->output.empty() ? fs::path(options->project) : fs::path(options->output);
            save_by_extension(show, target);
            std::cout << applied << std::endl;
        });
    }

    // Each registrar is built during static initialisation and hands its setup function to the
    // tool.
    const CommandRegistrar import_registrar(setup_import);
    const CommandRegistrar info_registrar(setup_info);
    const CommandRegistrar convert_registrar(setup_convert);
    const CommandRegistrar export_registrar(setup_export);
    const CommandRegistrar corrections_registrar(setup_apply_corrections);

} // namespace
} // namespace vormelle::tool
