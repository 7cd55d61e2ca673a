/*
 * Runs "vormelle-tool run" as a separate program on a play or a project. It checks the JSON state
 * line the run prints on standard output after each command read from standard input. Short runs
 * pass all their input at once through run_program and parse every line with state_lines. Runs
 * that serve the web or wait for a signal use RunningProgram, which reads and writes one line at a
 * time so HTTP fetches can happen between commands. A web run prints a links line first, then the
 * opening state line.
 */
#include "app/run_play.h"
#include "support/http_client.h"
#include "support/run_program.h"
#include "support/running_program.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vormelle::testing {
namespace {

    // Every line of standard output must be JSON: a line that is not makes parse throw and fails
    // the test.
    std::vector<nlohmann::json> state_lines(const std::string& output)
    {
        std::vector<nlohmann::json> lines;
        std::istringstream stream(output);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    TEST(ToolRun, DrivesTheShowFromStandardInputWithoutAWindow)
    {
        ScratchDir dir;
        const auto play = dir.write("play.txt", kPlay);
        // Seventeen commands, the last one after quit. Adding the opening line, the run prints 17
        // lines, one for each command up to and including quit.
        const ProgramResult result = run_program("vormelle-tool", { "run", play.string(), "--no-window" }, {},
            "next\nnext\ngoto 2\nblackout\nnext\nresume\nbogus\ngoto x\nlock\npause\nprev\nsend\nlast\nunlock\npanic\n"
            "quit\nnext\n");
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        const auto lines = state_lines(result.standard_output);
        ASSERT_EQ(lines.size(), 17U) << result.standard_output;
        EXPECT_EQ(lines[0]["slide"], 1);
        // The play has five slides: Alice's greeting, the sound cue, Bob's line, the black slide
        // and Alice's last line.
        EXPECT_EQ(lines[0]["slide_count"], 5);
        EXPECT_EQ(lines[0]["projected_text"], "Alice: Bonjour tout le monde.");
        EXPECT_EQ(lines[1]["slide"], 2);
        EXPECT_EQ(lines[1]["projected_text"], "") << "a sound cue stays off the projection";
        EXPECT_EQ(lines[2]["slide"], 3);
        EXPECT_EQ(lines[3]["slide"], 2);
        EXPECT_EQ(lines[4]["output_state"], "blackout");
        // A next during blackout moves to slide 3 but projects nothing until resume.
        EXPECT_EQ(lines[5]["slide"], 3);
        EXPECT_EQ(lines[5]["projected_text"], "");
        EXPECT_EQ(lines[6]["output_state"], "normal");
        EXPECT_EQ(lines[6]["projected_text"], "Bob: Salut Alice.");
        EXPECT_EQ(lines[6]["text_role"], "normal");
        EXPECT_EQ(lines[7]["error"], "Unknown command: bogus");
        // A goto whose argument is not a number gives an error line, not a move.
        EXPECT_TRUE(lines[8].contains("error"));
        EXPECT_EQ(lines[9]["live_lock"], true);
        EXPECT_EQ(lines[10]["output_state"], "paused");
        // With Live Lock on, prev still moves to slide 2, while paused output keeps slide 3's
        // text.
        EXPECT_EQ(lines[11]["slide"], 2);
        EXPECT_EQ(lines[11]["projected_text"], "Bob: Salut Alice.") << "paused holds the slide";
        // Send ends the pause and output is normal again.
        EXPECT_EQ(lines[12]["output_state"], "normal");
        EXPECT_EQ(lines[13]["slide"], 5);
        EXPECT_EQ(lines[13]["projected_text"], "Alice: Très bien.");
        EXPECT_EQ(lines[14]["live_lock"], false);
        EXPECT_EQ(lines[15]["output_state"], "panic_black");
        EXPECT_EQ(lines[16]["output_state"], "panic_black") << "quit ends the run: the last next is not read";
    }

    TEST(ToolRun, SplitAtACharacterCutsTheRestWithTheSplitEngine)
    {
        ScratchDir dir;
        // A stage note is one slide at import however long it is; split after its label, the rest is spoken text
        // that the split engine cuts into several slides.
        const std::string rest = "Nous partirons demain matin avant le lever du soleil, quand la ville dort encore. "
                                 "Alors il faudra tout préparer ce soir, les valises, les billets et les lettres. "
                                 "Je le sais bien, et je ne dormirai pas de la nuit.";
        // One spoken line and one note make two slides at import.
        const auto play = dir.write("play.txt", "Bonjour.\n\n# NOTE: " + rest + "\n");
        const ProgramResult result
            = run_program("vormelle-tool", { "run", play.string(), "--no-window" }, {}, "goto 2\nsplit x\nsplit 7\n");
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        const auto lines = state_lines(result.standard_output);
        ASSERT_EQ(lines.size(), 4U) << result.standard_output;
        ASSERT_EQ(lines[0]["slide_count"], 2) << "the note is imported as one slide";
        // A position that is not a number is refused, and the slide count stays at 2.
        EXPECT_EQ(lines[2]["error"], "split needs one character position");
        EXPECT_EQ(lines[2]["slide_count"], 2);
        // Splitting the note at position 7 turns the rest into at least two more slides.
        EXPECT_GE(lines[3]["slide_count"].get<int>(), 4) << "the rest after the cursor becomes several slides";
        EXPECT_EQ(lines[3]["slide"], 2) << "the first piece stays current";
    }

    // Slide numbers at the ends of the integer range: no arithmetic overflows (the sanitizer build stops on one),
    // numbers below 1 go to the first slide and numbers past the end to the last.
    TEST(ToolRun, GotoNumbersAtTheEndsOfTheIntegerRangeStayInTheShow)
    {
        ScratchDir dir;
        const auto play = dir.write("play.txt", kPlay);
        // The inputs are the smallest and largest 64-bit values, 0, -1, one more than the largest
        // 64-bit value, and a split at the smallest value.
        const ProgramResult result = run_program("vormelle-tool", { "run", play.string(), "--no-window" }, {},
            "goto 2\ngoto -9223372036854775808\ngoto 9223372036854775807\ngoto 0\ngoto -1\n"
            "goto 9223372036854775808\nsplit -9223372036854775808\n");
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        const auto lines = state_lines(result.standard_output);
        ASSERT_EQ(lines.size(), 8U) << result.standard_output;
        const int last = lines[0]["slide_count"].get<int>();
        const struct {
            std::size_t line;
            int slide;
        } expected[] = { { 1, 2 }, { 2, 1 }, { 3, last }, { 4, 1 }, { 5, 1 } };
        for (const auto& [line, slide] : expected)
            EXPECT_EQ(lines[line]["slide"], slide) << "line " << line;
        EXPECT_EQ(lines[6]["error"], "goto needs one slide number") << "a number no integer holds";
        EXPECT_EQ(lines[7]["slide_count"], last) << "a split before the text's start changes nothing";
    }

    TEST(ToolRun, EndOfInputStopsAndAMissingFileIsAnError)
    {
        ScratchDir dir;
        const auto play = dir.write("play.txt", kPlay);
        // Input without a final newline is still read as a command. The opening line and the next
        // make 2 lines, and end of input then stops the run with 0.
        const ProgramResult ended = run_program("vormelle-tool", { "run", play.string(), "--no-window" }, {}, "next");
        EXPECT_EQ(ended.exit_status, 0);
        EXPECT_EQ(state_lines(ended.standard_output).size(), 2U);
        const ProgramResult missing
            = run_program("vormelle-tool", { "run", (dir / "nothing.odt").string(), "--no-window" }, {}, "");
        EXPECT_EQ(missing.exit_status, 1);
        // A file that cannot be imported stops the run before any state line.
        EXPECT_NE(missing.standard_error.find("Cannot import"), std::string::npos);
        EXPECT_EQ(missing.standard_output, "");
    }

    TEST(ToolRun, TerminationSignalsStopTheRunAndItsWebServer)
    {
        // Each signal gets the same steps, with its own scratch folder and port.
        for (const int number : { SIGTERM, SIGINT }) {
            const std::string name = number == SIGTERM ? "SIGTERM" : "SIGINT";
            SCOPED_TRACE(name);
            ScratchDir dir;
            const auto play = dir.write("play.txt", kPlay);
            const int port = free_tcp_port();
            RunningProgram run("vormelle-tool",
                { "run", play.string(), "--no-window", "--web", "--port", std::to_string(port) }, dir / "stderr.txt");
            // The links line and the opening state line show that the run and its server are up
            // before the signal is sent.
            ASSERT_TRUE(run.read_line()) << "no links line";
            ASSERT_TRUE(run.read_line()) << "no state line";
            ASSERT_EQ(http_fetch("http://127.0.0.1:" + std::to_string(port) + "/packet.json").status, 200);

            ASSERT_TRUE(run.send_signal(number));
            // Standard input stays open: only the signal can end the run here.
            EXPECT_EQ(run.wait_for_exit(std::chrono::seconds(20)), 0);
            const std::string log = read_file(dir / "stderr.txt");
            EXPECT_NE(log.find(name + " received: stopping the run"), std::string::npos) << log;
            // A one-second timeout is used here, and any status other than 200 counts as a stopped
            // server.
            EXPECT_NE(http_fetch("http://127.0.0.1:" + std::to_string(port) + "/packet.json", 1000).status, 200)
                << "the web server is stopped";
        }
    }

    // The part of a URL after its host and port, put behind the loopback address: a LAN server advertises its
    // network address, which a test sandbox may not route.
    std::string on_loopback(const std::string& url, int port)
    {
        const std::string marker = ":" + std::to_string(port);
        const auto at = url.find(marker);
        return at == std::string::npos ? std::string() : "http://127.0.0.1" + url.substr(at);
    }

    nlohmann::json fetch_json(const std::string& url)
    {
        const HttpReply reply = http_fetch(url);
        EXPECT_EQ(reply.status, 200) << url << " " << reply.error;
        EXPECT_EQ(reply.content_type, "application/json; charset=utf-8");
        // Parsing without exceptions returns a discarded value for a body that is not JSON. The
        // expectations on its fields then fail, instead of the test aborting.
        return nlohmann::json::parse(reply.body, nullptr, false);
    }

    TEST(ToolRun, ServesBrowsersAndPhonesWithoutAWindow)
    {
        // Each pass starts its own run: once on loopback, and once with --lan, where the links
        // carry the access token.
        for (const bool lan : { false, true }) {
            SCOPED_TRACE(lan ? "lan" : "loopback");
            ScratchDir dir;
            const auto play = dir.write("play.txt", kPlay);
            const int port = free_tcp_port();
            std::vector<std::string> arguments { "run", play.string(), "--no-window", "--web", "--port",
                std::to_string(port) };
            if (lan)
                arguments.push_back("--lan");
            RunningProgram run("vormelle-tool", arguments, dir / "stderr.txt");

            const auto first = run.read_line();
            ASSERT_TRUE(first) << "no links line";
            const nlohmann::json links = nlohmann::json::parse(*first);
            const std::string projection = links.at("projection_url");
            const std::string audience = links.at("audience_url");
            std::string token;
            if (lan) {
                // The token is the path segment after ":PORT/". For port 8123 the search finds
                // ":8123/" and skips its 6 characters, and the token runs to the next "/".
                const auto start = projection.find(":" + std::to_string(port) + "/") + std::to_string(port).size() + 2;
                token = projection.substr(start, projection.find('/', start) - start);
                ASSERT_EQ(token.size(), 14U) << projection;
            } else {
                EXPECT_EQ(projection, "http://127.0.0.1:" + std::to_string(port) + "/projection");
            }
            // The base drops the last segment, "/projection". With a token, the base keeps the
            // token segment, moved onto loopback.
            const std::string base = on_loopback(projection.substr(0, projection.rfind('/')), port);
            EXPECT_EQ(on_loopback(audience, port), base + "/audience");
            const auto initial = run.read_line();
            ASSERT_TRUE(initial);
            EXPECT_EQ(nlohmann::json::parse(*initial)["slide"], 1);

            nlohmann::json packet = fetch_json(base + "/packet.json");
            EXPECT_EQ(packet["slide_number"], 1);
            EXPECT_EQ(packet["composed_text"], "Alice: Bonjour tout le monde.");
            const nlohmann::json languages = fetch_json(base + "/audience/languages.json");
            EXPECT_EQ(languages["enabled"], true) << "Audience Mode is on";
            ASSERT_EQ(languages["languages"].size(), 1U);
            const HttpReply landing = http_fetch(on_loopback(audience, port));
            EXPECT_EQ(landing.status, 200);
            EXPECT_EQ(landing.content_type, "text/html; charset=utf-8");
            EXPECT_EQ(http_fetch(base + "/audience/watch?lang=original").status, 200);
            if (lan) {
                // With --lan, a path without the token is not found.
                EXPECT_EQ(http_fetch("http://127.0.0.1:" + std::to_string(port) + "/packet.json").status, 404);
            }

            run.write_line("next");
            ASSERT_TRUE(run.read_line());
            packet = fetch_json(base + "/packet.json");
            EXPECT_EQ(packet["slide_number"], 2);
            // Slide 2 is the sound cue, which the packet marks as a comment slide.
            EXPECT_EQ(packet["is_comment_slide"], true);
            run.write_line("next");
            ASSERT_TRUE(run.read_line());
            packet = fetch_json(base + "/packet.json");
            EXPECT_EQ(packet["slide_number"], 3);
            EXPECT_EQ(packet["composed_text"], "Bob: Salut Alice.");
            run.write_line("blackout");
            ASSERT_TRUE(run.read_line());
            packet = fetch_json(base + "/packet.json");
            EXPECT_EQ(packet["blackout"], true);
            // Blackout sets its flag and empties the composed text.
            EXPECT_EQ(packet["composed_text"], "");

            EXPECT_EQ(run.finish(), 0);
            // Once the run has ended, its server no longer answers.
            EXPECT_NE(http_fetch(base + "/packet.json", 1000).status, 200) << "the server ends with the run";
            std::ifstream error_file(dir / "stderr.txt");
            const std::string errors((std::istreambuf_iterator<char>(error_file)), std::istreambuf_iterator<char>());
            EXPECT_NE(errors.find("Web projection listening at"), std::string::npos) << errors;
            if (lan) {
                // The token is never written to standard error; the log shows a placeholder in its
                // place.
                EXPECT_EQ(errors.find(token), std::string::npos) << "the token never reaches a log";
                EXPECT_NE(errors.find("/<token>/projection"), std::string::npos);
            }
        }
    }

    std::filesystem::path project_fixture(const std::string& name)
    {
        // Fixture projects live under the folder named by VORMELLE_TEST_FIXTURES.
        return std::filesystem::path(VORMELLE_TEST_FIXTURES) / "projects" / name;
    }

    // A project opens as the console opens it, whatever its name, with its translations, style and projection
    // mode; --web serves it to the projection page.
    TEST(ToolRun, OpensAndServesATranslatedProject)
    {
        // The same show is opened twice: from a JSON project, and from grouped text saved under a
        // .txt name. Both must open as projects, not as plays to import.
        for (const char* name : { "translated-show.sproj", "translated-show-saved-as.txt" }) {
            SCOPED_TRACE(name);
            ScratchDir dir;
            const std::filesystem::path project = dir / name;
            // The run works on a copy in its scratch folder, so the fixture file is left
            // untouched.
            std::filesystem::copy_file(project_fixture(name), project);
            const int port = free_tcp_port();
            RunningProgram run("vormelle-tool",
                { "run", project.string(), "--no-window", "--web", "--port", std::to_string(port) },
                dir / "stderr.txt");
            const auto links = run.read_line();
            ASSERT_TRUE(links) << "no links line";
            const std::string base = "http://127.0.0.1:" + std::to_string(port);
            EXPECT_EQ(nlohmann::json::parse(*links).at("projection_url"), base + "/projection");
            const auto initial = run.read_line();
            ASSERT_TRUE(initial);
            const nlohmann::json state = nlohmann::json::parse(*initial);
            EXPECT_EQ(state["slide_count"], 3);
            EXPECT_EQ(state["projected_text"], "Rosalinde: Laissez-moi donc parler.\n\nRosalind: Let me speak, then.")
                << "the project's mode shows its translation beside the original";

            nlohmann::json packet = fetch_json(base + "/packet.json");
            EXPECT_EQ(packet["slide_number"], 1);
            EXPECT_EQ(packet["projection_mode"], "original_translation");
            EXPECT_EQ(packet["composed_text"], "Rosalinde: Laissez-moi donc parler.\n\nRosalind: Let me speak, then.");
            // The effective font size and the foreground colour are the ones stored in the
            // project.
            EXPECT_EQ(packet["font"]["effective_size"], 61) << packet["font"].dump();
            EXPECT_EQ(packet["style"]["fg"], "#ffe600") << packet["style"].dump();
            run.write_line("goto 3");
            ASSERT_TRUE(run.read_line());
            packet = fetch_json(base + "/packet.json");
            EXPECT_EQ(packet["composed_text"], "Orlando: Adieu, Rosalinde.\n\nOrlando: Farewell, Rosalind.");
            EXPECT_EQ(run.finish(), 0);
            std::ifstream errors_file(dir / "stderr.txt");
            const std::string errors((std::istreambuf_iterator<char>(errors_file)), std::istreambuf_iterator<char>());
            // The run's standard error must contain no "Unsupported import format" message for
            // either file.
            EXPECT_EQ(errors.find("Unsupported import format"), std::string::npos) << errors;
        }
    }

    TEST(ToolRun, OpensAGroupedProjectAndRefusesABrokenOne)
    {
        const ProgramResult grouped = run_program(
            "vormelle-tool", { "run", project_fixture("grouped-show.txt").string(), "--no-window" }, {}, "next\n");
        ASSERT_EQ(grouped.exit_status, 0) << grouped.standard_error;
        const auto lines = state_lines(grouped.standard_output);
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_EQ(lines[0]["slide_count"], 2) << "two slides, not the tags imported as a script";
        EXPECT_EQ(lines[1]["projected_text"], "Orlando: Adieu, Rosalinde.");

        ScratchDir dir;
        // Truncated JSON in a .sproj file is refused with "Cannot open" and no state line.
        const auto broken = dir.write("broken.sproj", "{\"originals\": [");
        const ProgramResult refused = run_program("vormelle-tool", { "run", broken.string(), "--no-window" }, {}, "");
        EXPECT_EQ(refused.exit_status, 1);
        EXPECT_EQ(refused.standard_output, "");
        EXPECT_NE(refused.standard_error.find("Cannot open " + broken.string()), std::string::npos)
            << refused.standard_error;
        // Four bytes with a NUL among them are refused as binary data, not read as a play.
        const auto binary = dir.write("noise.txt", std::string("\x7f\x00\x01\x02", 4));
        const ProgramResult noise = run_program("vormelle-tool", { "run", binary.string(), "--no-window" }, {}, "");
        EXPECT_EQ(noise.exit_status, 1);
        EXPECT_NE(noise.standard_error.find("holds binary data, not text"), std::string::npos) << noise.standard_error;
    }

    TEST(ToolRun, WebOptionsNeedTheWebSwitchAndAFreePort)
    {
        ScratchDir dir;
        const auto play = dir.write("play.txt", kPlay);
        const ProgramResult without_web
            = run_program("vormelle-tool", { "run", play.string(), "--no-window", "--port", "9000" }, {}, "");
        EXPECT_NE(without_web.exit_status, 0);
        EXPECT_EQ(without_web.standard_output, "");

        RunningProgram holder("vormelle-tool",
            { "run", play.string(), "--no-window", "--web", "--port", std::to_string(free_tcp_port()) },
            dir / "holder.txt");
        const auto links = holder.read_line();
        ASSERT_TRUE(links);
        const std::string url = nlohmann::json::parse(*links).at("projection_url");
        const std::string port = url.substr(url.rfind(':') + 1, url.rfind('/') - url.rfind(':') - 1);
        // A second run on the same port fails to start its web server and prints no state line.
        const ProgramResult taken
            = run_program("vormelle-tool", { "run", play.string(), "--no-window", "--web", "--port", port }, {}, "");
        EXPECT_EQ(taken.exit_status, 1);
        EXPECT_EQ(taken.standard_output, "") << "no state line after a failed start";
        EXPECT_NE(taken.standard_error.find("Could not start the web server: "), std::string::npos)
            << taken.standard_error;
    }

    TEST(ToolRun, RunsTheRealProjectionWindow)
    {
        // Without the projection program or without DISPLAY, the test is skipped instead of
        // failed.
        if (!gui_programs_built)
            GTEST_SKIP() << "built without the projection program";
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (scripts/with-display)";
        ScratchDir dir;
        ScratchAppDir app;
        const auto play = dir.write("play.txt", kPlay);
        // Five commands plus the opening line make six state lines. The x11 video driver is forced
        // for the window.
        const ProgramResult result = run_program("vormelle-tool", { "run", play.string(), "--screen", "0" },
            { { "SDL_VIDEODRIVER", "x11" } }, "next\ngoto 3\nblackout\nresume\nquit\n");
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        const auto lines = state_lines(result.standard_output);
        ASSERT_EQ(lines.size(), 6U) << result.standard_output << result.standard_error;
        EXPECT_EQ(lines[2]["projected_text"], "Bob: Salut Alice.");
        // After blackout and resume, slide 3's text is projected again.
        EXPECT_EQ(lines[5]["projected_text"], "Bob: Salut Alice.");
        // The projection runs as a separate process, which must start and stop without an error
        // message.
        EXPECT_NE(result.standard_error.find("Projection process started with PID"), std::string::npos);
        EXPECT_EQ(result.standard_error.find("Could not stop projection process"), std::string::npos)
            << result.standard_error;
    }

    TEST(ToolRun, ServesTheWebBesideTheRealWindow)
    {
        if (!gui_programs_built)
            GTEST_SKIP() << "built without the projection program";
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (scripts/with-display)";
        ScratchDir dir;
        ScratchAppDir app;
        const auto play = dir.write("play.txt", kPlay);
        const int port = free_tcp_port();
        RunningProgram run("vormelle-tool",
            { "run", play.string(), "--screen", "0", "--web", "--port", std::to_string(port) }, dir / "stderr.txt");
        const auto links = run.read_line();
        ASSERT_TRUE(links);
        // Without --lan the audience link is on loopback and has no token.
        EXPECT_EQ(
            nlohmann::json::parse(*links)["audience_url"], "http://127.0.0.1:" + std::to_string(port) + "/audience");
        ASSERT_TRUE(run.read_line());
        run.write_line("goto 3");
        const auto state = run.read_line();
        ASSERT_TRUE(state);
        EXPECT_EQ(nlohmann::json::parse(*state)["projected_text"], "Bob: Salut Alice.") << "the window follows";
        // The web packet follows the same goto as the window.
        const nlohmann::json packet = fetch_json("http://127.0.0.1:" + std::to_string(port) + "/packet.json");
        EXPECT_EQ(packet["composed_text"], "Bob: Salut Alice.") << "and so does the web server";
        // Quit ends the run, and finish then collects exit status 0.
        run.write_line("quit");
        EXPECT_EQ(run.finish(), 0);
    }

} // namespace
} // namespace vormelle::testing
