#include "tool/run_session.h"

#include "core/script_import.h"
#include "core/split_settings.h"
#include "core/text.h"
#include "import/document_import.h"
#include "import/extract_subtitles.h"

#include <charconv>
#include <exception>
#include <functional>
#include <map>

namespace vormelle::tool {

std::vector<std::string> import_script_slides(
    const std::filesystem::path& file, const ShowSettings& settings, std::vector<std::string>* protected_terms)
{
    const PreparedScript prepared = prepare_theatre_script_text(normalize_import_text(read_text_document(file)));
    if (protected_terms)
        *protected_terms = prepared.protected_terms;
    SplitSettingsOverrides overrides;
    overrides.target_chars_per_slide = settings.split_target_chars;
    overrides.soft_min_chars_per_slide = settings.split_soft_min_chars;
    overrides.merge_orphans = settings.split_merge_orphans;
    overrides.preserve_dialogue_lines = settings.split_preserve_dialogue;
    const SplitSettings split = bounded_split_settings(
        SplitSettings::for_profile(settings.split_profile, settings.max_length, settings.split_max_lines)
            .with_overrides(overrides));
    return smart_split(prepared.text, settings.max_length, settings.split_max_lines, split);
}

void install_slides(ShowController& show, const std::vector<std::string>& slides)
{
    ShowSnapshot snapshot;
    snapshot.subtitles.assign(slides);
    snapshot.index = 0;
    snapshot.projection_mode = show.settings().projection_mode;
    show.restore_state(snapshot);
    show.clear_history();
    show.clear_unsaved();
}

nlohmann::ordered_json show_state_line(const ShowController& show)
{
    return {
        { "slide", show.empty() ? 0 : static_cast<long long>(show.current_index()) + 1 },
        { "slide_count", show.slide_count() },
        { "output_state", show.get_output_state() },
        { "live_lock", show.is_live_locked() },
        { "projected_text", show.projected_text() },
        { "text_role", show.projected_role() },
    };
}

nlohmann::ordered_json run_show_command(ShowController& show, const std::string& line, bool& quit)
{
    const std::vector<std::string> words = text::split_whitespace(line);
    const auto error_line = [&](const std::string& message) {
        nlohmann::ordered_json state = show_state_line(show);
        state["error"] = message;
        return state;
    };
    if (words.empty())
        return error_line("Empty command");
    const std::string& command = words[0];
    using Action = std::function<void(ShowController&)>;
    static const std::map<std::string, Action, std::less<>> simple {
        { "next", [](ShowController& s) { s.next_subtitle(); } },
        { "prev", [](ShowController& s) { s.previous_subtitle(); } },
        { "first", [](ShowController& s) { s.goto_first(); } },
        { "last", [](ShowController& s) { s.goto_last(); } },
        { "blackout", [](ShowController& s) { s.blackout_output(); } },
        { "panic", [](ShowController& s) { s.panic_black(); } },
        { "pause", [](ShowController& s) { s.pause_output(); } },
        { "resume", [](ShowController& s) { s.resume_output(); } },
        { "send", [](ShowController& s) { s.send_current_now(); } },
        { "lock", [](ShowController& s) { s.set_live_lock(true); } },
        { "unlock", [](ShowController& s) { s.set_live_lock(false); } },
        { "quit", [](ShowController&) {} },
    };
    try {
        if (command == "goto") {
            long long number = 0;
            const std::string argument = words.size() == 2 ? words[1] : std::string();
            const auto [end, status] = std::from_chars(argument.data(), argument.data() + argument.size(), number);
            if (argument.empty() || status != std::errc() || end != argument.data() + argument.size())
                return error_line("goto needs one slide number");
            show.goto_index(number - 1);
        } else if (const auto found = simple.find(command); found != simple.end() && words.size() == 1) {
            found->second(show);
            quit = command == "quit";
        } else {
            return error_line("Unknown command: " + text::trim(line));
        }
    } catch (const std::exception& failure) {
        return error_line(failure.what());
    }
    return show_state_line(show);
}

} // namespace vormelle::tool
