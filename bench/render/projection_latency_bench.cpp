// End-to-end figures of the real vormelle-projection (run under Xvfb): how long a message sent to an idle projection
// takes to be drawn, and what an idle projection costs. The fit warning that follows each drawing marks the end of
// the frame: the slides alternate between a text that fits and one that does not, so every slide sends one.

#include "ipc/child_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vormelle::ipc::Message;

std::string projection_program()
{
    // The projection binary is looked for in the folder of the running benchmark executable, found
    // through /proc/self/exe.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vormelle-projection").string();
}

struct Projection {
    vormelle::ipc::ChildWithPipe child
        = vormelle::ipc::start_child_with_pipe(projection_program(), { "--screen", "0" });
    Projection()
    {
        // Waits up to ten seconds for the first message, so the window's start-up is never timed.
        child.pipe->receive_for(10s); // the first fit warning: the window is up
    }
};

// utime + stime of a process, in clock ticks.
long cpu_ticks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces or ')', so parsing starts after the last
    // ')'; the +2 skips ") ", leaving field 3 first, which is why the count starts at 3. Fields 14
    // and 15 are utime and stime.
    std::istringstream fields(content.substr(content.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::stol(field);
        if (index == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

long status_value(pid_t pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}

void IdleMessageToFrame(benchmark::State& state)
{
    Projection projection;
    const std::string overflowing = "words that cannot all fit in one line of the frame at this size of text, "
                                    "repeated until they overflow the frame words that cannot all fit in one line";
    std::vector<double> latencies;
    long slide = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(150ms); // idle: the loop is waiting
        // The counter is incremented first: slide 1 overflows and slide 2 fits, so each drawing
        // flips the warning and sends a reply.
        const std::string text = (++slide % 2 == 0) ? "Bonjour " + std::to_string(slide) : overflowing;
        const auto start = Clock::now();
        // MAX_LINES is sent before every slide, so the frame holds one line when the text arrives.
        projection.child.pipe->send(Message { { "MAX_LINES", 1 } });
        projection.child.pipe->send(Message(text));
        const auto reply = projection.child.pipe->receive_for(5s);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // With manual time, only the span from the send to the reply counts, not the idle sleep; a
        // timed-out reply is timed but left out of the percentiles.
        state.SetIterationTime(elapsed);
        if (reply.status == vormelle::ipc::ReceiveStatus::message)
            latencies.push_back(elapsed * 1000.0);
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        // With 200 replies the p99 index is 198, and the cap keeps it inside the vector when there
        // are fewer replies.
        state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        state.counters["max_ms"] = latencies.back();
    }
    state.counters["answered"] = static_cast<double>(latencies.size());
}

void IdleCost(benchmark::State& state)
{
    Projection projection;
    projection.child.pipe->send(Message("An unchanging slide on screen"));
    // Lets the slide be drawn before sampling, so the drawing is not counted as idle cost.
    projection.child.pipe->receive_for(200ms);
    const pid_t pid = projection.child.process->pid();
    for (auto _ : state) {
        std::this_thread::sleep_for(1s);
        const long ticks_before = cpu_ticks(pid);
        const long switches_before = status_value(pid, "voluntary_ctxt_switches");
        const auto start = Clock::now();
        std::this_thread::sleep_for(10s);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu_seconds
            = static_cast<double>(cpu_ticks(pid) - ticks_before) / static_cast<double>(::sysconf(_SC_CLK_TCK));
        state.counters["cpu_percent_of_core"] = 100.0 * cpu_seconds / seconds;
        state.counters["wakeups_per_s"]
            = static_cast<double>(status_value(pid, "voluntary_ctxt_switches") - switches_before) / seconds;
        // VmRSS is given in kB, so dividing by 1024 gives MiB.
        state.counters["rss_mb"] = static_cast<double>(status_value(pid, "VmRSS")) / 1024.0;
    }
}

BENCHMARK(IdleMessageToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
// A single iteration of about eleven seconds, reported in seconds.
BENCHMARK(IdleCost)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
