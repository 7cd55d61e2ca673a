/*
 * Turns the run tool's input into controller calls and JSON state lines. is_project_file reads the
 * whole file to choose between opening it as a project and importing it as a script. import_script
 * imports with the current maximum slide length and then clears the unsaved mark. run_show_command
 * splits a line into words, handles goto and split itself, and sends the other argument-free
 * commands through a fixed table, while run_osc_action hands its action to apply_osc_action. Both
 * answer with show_state_line and add an "error" field for anything they reject or any
 * std::exception they catch, so a failure becomes a reply rather than an exception.
 */
#include "tool/run_session.h"

#include "control/osc_actions.h"
#include "core/project/project_io.h"
#include "core/text/text.h"

#include <fstream>
#include <iterator>

#include <charconv>
#include <exception>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

namespace vormelle::tool {

bool is_project_file(const std::filesystem::path& file)
{
    // The error_code overload makes a missing or inaccessible path give false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    // The whole file is read, since project_text_format judges by both the path and the content.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return project_text_format(file, text) != ProjectTextFormat::plain;
}

void import_script(ShowController& show, const std::filesystem::path& file)
{
    show.import_and_extract(file, show.settings().max_length);
    show.clear_unsaved();
}

nlohmann::ordered_json show_state_line(const ShowController& show)
{
    // A current_index of 0 reads as slide 1; an empty show reads 0 whatever its index.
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
    // Built once, on the first call. "resume" and "send" run the same call, and "quit" does
    // nothing by itself, the flag being set below.
    static const std::map<std::string, Action, std::less<>> simple {
        { "next", [](ShowController& s) { s.next_subtitle(); } },
        { "prev", [](ShowController& s) { s.previous_subtitle(); } },
        { "first", [](ShowController& s) { s.goto_first(); } },
        { "last", [](ShowController& s) { s.goto_last(); } },
        { "blackout", [](ShowController& s) { s.blackout_output(); } },
        { "panic", [](ShowController& s) { s.panic_black(); } },
        { "pause", [](ShowController& s) { s.pause_output(); } },
        { "resume", [](ShowController& s) { s.resume_output(); } },
        { "send", [](ShowController& s) { s.resume_output(); } },
        { "lock", [](ShowController& s) { s.set_live_lock(true); } },
        { "unlock", [](ShowController& s) { s.set_live_lock(false); } },
        { "quit", [](ShowController&) {} },
    };
    // Parses only when there are exactly two words and the whole second word is a number: "goto 3"
    // gives 3, while "goto", "goto 3x" and "goto 3 4" give nothing. A sign is accepted, so "-2"
    // gives -2.
    const auto number_argument = [&]() -> std::optional<long long> {
        long long number = 0;
        const std::string argument = words.size() == 2 ? words[1] : std::string();
        const auto [end, status] = std::from_chars(argument.data(), argument.data() + argument.size(), number);
        if (argument.empty() || status != std::errc() || end != argument.data() + argument.size())
            return std::nullopt;
        return number;
    };
    try {
        // "goto 4" goes to index 3; "goto 0" and "goto -5" both go to index 0.
        if (command == "goto") {
            const auto number = number_argument();
            if (!number)
                return error_line("goto needs one slide number");
            // Slide numbers count from 1; the smallest number has no predecessor and stands for the first slide
            // as every number below 1 does.
            show.goto_index(*number < 1 ? 0 : *number - 1);
        } else if (command == "split") {
            const auto position = number_argument();
            if (!position)
                return error_line("split needs one character position");
            show.split_current_slide(*position);
        } else if (const auto found = simple.find(command); found != simple.end() && words.size() == 1) {
            // Reached only when there is no argument: "next 2" falls through to the
            // unknown-command reply.
            found->second(show);
            // quit is written only here, so other commands leave the caller's value as it was.
            quit = command == "quit";
        } else {
            return error_line("Unknown command: " + text::trim(line));
        }
    } catch (const std::exception& failure) {
        // Any std::exception from the controller becomes an error reply carrying the state as it
        // now stands.
        return error_line(failure.what());
    }
    return show_state_line(show);
}

nlohmann::ordered_json run_osc_action(
    ShowController& show, const std::string& action, const std::string& address, const control::OscArguments& arguments)
{
    try {
        const control::OscActionResult result = control::apply_osc_action(show, action, address, arguments);
        nlohmann::ordered_json state = show_state_line(show);
        // "message" appears only when the result carries a non-empty live message.
        if (!result.live_message.empty())
            state["message"] = result.live_message;
        return state;
    } catch (const std::exception& failure) {
        nlohmann::ordered_json state = show_state_line(show);
        state["error"] = failure.what();
        return state;
    }
}

} // namespace vormelle::tool
