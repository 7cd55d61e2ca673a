// "vormelle-tool run --osc": a show-control desk drives the run over real UDP, and each action prints a state line.

#include "app/run_play.h"
#include "support/osc_sender.h"
#include "support/run_program.h"
#include "support/running_program.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace vormelle::testing {
namespace {

    // Each test gets its own scratch folder and a UDP port that was free when the fixture was
    // built. The run under test listens on that port.
    class ToolRunOsc : public ::testing::Test {
    protected:
        // Sends one datagram and returns the state line it caused.
        nlohmann::json send(RunningProgram& run, const std::string& datagram)
        {
            // A failed send or a missing line is recorded as a failure, but the function still
            // returns. Without a line it returns an empty JSON value, so the test goes on.
            EXPECT_TRUE(send_udp(m_port, datagram));
            const auto line = run.read_line();
            EXPECT_TRUE(line) << "no state line";
            return line ? nlohmann::json::parse(*line) : nlohmann::json();
        }

        ScratchDir m_dir;
        int m_port = free_udp_port();
    };

    TEST_F(ToolRunOsc, EachOscActionMovesTheShowAndPrintsItsStateLine)
    {
        const auto play = m_dir.write("play.txt", kPlay);
        RunningProgram run("vormelle-tool",
            { "run", play.string(), "--no-window", "--osc", "127.0.0.1:" + std::to_string(m_port) },
            m_dir / "stderr.txt");
        // The run prints a state line for the opening slide before any datagram arrives; without
        // that line, the captured standard error is shown.
        const auto first = run.read_line();
        ASSERT_TRUE(first) << read_file(m_dir / "stderr.txt");
        EXPECT_EQ(nlohmann::json::parse(*first)["slide"], 1);

        EXPECT_EQ(send(run, osc_message("/vormelle/next"))["slide"], 2);
        // Datagrams that carry no action print nothing: the next line belongs to the goto after them.
        ASSERT_TRUE(send_udp(m_port, "garbage"));
        ASSERT_TRUE(send_udp(m_port, osc_message("/vormelle/fly")));
        // Addresses match without regard to case, and the slide number may come as an OSC string:
        // "/GOTO" with "3" reaches slide 3, Bob's line.
        nlohmann::json state = send(run, osc_message("/GOTO", "s", osc_string("3")));
        EXPECT_EQ(state["slide"], 3);
        EXPECT_EQ(state["projected_text"], "Bob: Salut Alice.");
        // Without the "/vormelle" prefix, "/prev" still steps back to slide 2.
        EXPECT_EQ(send(run, osc_message("/prev"))["slide"], 2);
        // A number past the end lands on the last slide: the play has 5 slides, so 9999 gives 5.
        EXPECT_EQ(send(run, osc_message("/goto", "i", osc_int(9999)))["slide"], 5);
        state = send(run, osc_message("/black"));
        EXPECT_EQ(state["output_state"], "blackout");
        EXPECT_EQ(state["message"], "Blackout sent to projection");
        // After the blackout, "/vormelle/current" reports normal output again.
        EXPECT_EQ(send(run, osc_message("/vormelle/current"))["output_state"], "normal");
        EXPECT_EQ(send(run, osc_message("/live_lock", "i", osc_int(1)))["live_lock"], true);
        // Live Lock can be switched on over OSC but not off. An unlock with 0 keeps it on and
        // explains why in the message.
        state = send(run, osc_message("/live_lock", "i", osc_int(0)));
        EXPECT_EQ(state["live_lock"], true);
        EXPECT_EQ(state["message"], "OSC unlock ignored: use UI confirmation to exit Live Lock");
        // A string argument is neither on nor off: the line carries an error quoting the
        // arguments, and the lock stays on.
        state = send(run, osc_message("/live_lock", "s", osc_string("off")));
        EXPECT_EQ(state["live_lock"], true);
        EXPECT_EQ(state["error"], "Invalid OSC live_lock argument: [\"off\"]");

        // Standard input still drives the same show, in arrival order with OSC.
        run.write_line("first");
        const auto line = run.read_line();
        ASSERT_TRUE(line);
        EXPECT_EQ(nlohmann::json::parse(*line)["slide"], 1);
        // The external oscsend program is used only when the shell finds it; it is a second sender
        // besides the fixture's own datagrams.
        if (std::system("command -v oscsend >/dev/null 2>&1") == 0) {
            ASSERT_EQ(std::system(("oscsend localhost " + std::to_string(m_port) + " /vormelle/goto i 3").c_str()), 0);
            const auto moved = run.read_line();
            ASSERT_TRUE(moved);
            EXPECT_EQ(nlohmann::json::parse(*moved)["slide"], 3);
        }
        EXPECT_EQ(run.finish(), 0);
        // The listening notice goes to standard error, apart from the state lines on standard
        // output.
        EXPECT_NE(read_file(m_dir / "stderr.txt").find("OSC input listening on 127.0.0.1:" + std::to_string(m_port)),
            std::string::npos);
    }

    TEST_F(ToolRunOsc, APortInUseOrABadEndpointStopsTheRunBeforeItStarts)
    {
        const auto play = m_dir.write("play.txt", kPlay);
        // HeldUdpPort keeps its port bound for the whole test, so the run cannot bind it and must
        // stop with exit 1.
        const HeldUdpPort held;
        const ProgramResult taken = run_program(
            "vormelle-tool", { "run", play.string(), "--no-window", "--osc", std::to_string(held.port()) }, {}, "");
        EXPECT_EQ(taken.exit_status, 1);
        EXPECT_EQ(taken.standard_output, "") << "no state line after a failed start";
        EXPECT_NE(taken.standard_error.find("Could not start OSC input: Address already in use"), std::string::npos)
            << taken.standard_error;

        // These endpoints each fail the endpoint check: port 0, a port above 65535, a host with no
        // port, a port with no host, and a word instead of digits.
        for (const char* endpoint : { "0", "70000", "localhost:", ":9000", "nine" }) {
            const ProgramResult bad
                = run_program("vormelle-tool", { "run", play.string(), "--no-window", "--osc", endpoint }, {}, "");
            EXPECT_EQ(bad.exit_status, 1) << endpoint;
            EXPECT_NE(bad.standard_error.find("--osc takes [HOST:]PORT"), std::string::npos) << bad.standard_error;
        }
    }

} // namespace
} // namespace vormelle::testing
