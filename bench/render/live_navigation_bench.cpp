// From next_subtitle() on the console thread to the real vormelle-projection having drawn the new slide (run under
// Xvfb). The slides alternate between a text that fits and one that overflows a one-line frame, so every drawing
// turns the fit warning on or off; the warning comes back through the pipe listener and the dispatcher, as the
// console would see it. The figure is therefore an upper bound of the drawing time.

#include "core/app/dispatcher.h"
#include "output/projection_child.h"
#include "show/show_controller.h"
#include "support/process_scratch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<std::string> alternating_slides(int count)
{
    const std::string overflowing = "words that cannot all fit in one line of the frame at this size of text, "
                                    "repeated until they overflow the frame words that cannot all fit in one line";
    std::vector<std::string> slides;
    for (int index = 0; index < count; ++index)
        slides.push_back(index % 2 == 0 ? "Bonjour " + std::to_string(index) : overflowing);
    return slides;
}

// Drains the console's queue until the fit warning shows `overflowing`, at most `limit`.
bool wait_for_warning(vormelle::ShowController& show, vormelle::ManualDispatcher& console, bool overflowing,
    std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        console.drain();
        if (show.get_projection_warning().has_value() == overflowing)
            return true;
        std::this_thread::sleep_for(200us);
    }
    return false;
}

void NextSubtitleToDrawn(benchmark::State& state)
{
    const auto& scratch = vormelle::testing::process_scratch_folder("bench-navigation");
    ::setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    ::setenv("HOME", scratch.c_str(), 1);

    auto console = std::make_shared<vormelle::ManualDispatcher>();
    vormelle::ShowController show(console);
    show.restore_state(vormelle::snapshot_of_texts(alternating_slides(1002)));

    vormelle::ProjectionChild child = vormelle::start_projection_process(0);
    show.initialize(child.pipe);
    show.set_max_lines(1);
    wait_for_warning(show, *console, false, 10s); // the window is up and showing the first slide

    std::vector<double> latencies;
    for (auto _ : state) {
        std::this_thread::sleep_for(50ms); // the operator's pause between two key presses
        const auto start = Clock::now();
        show.next_subtitle();
        const bool overflowing = show.current_index() % 2 == 1;
        const bool drawn = wait_for_warning(show, *console, overflowing, 5s);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        if (drawn)
            latencies.push_back(elapsed * 1000.0);
    }
    show.stop_listener();
    vormelle::graceful_shutdown(child);
    std::filesystem::remove_all(scratch);

    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        state.counters["max_ms"] = latencies.back();
    }
    state.counters["drawn"] = static_cast<double>(latencies.size());
}

BENCHMARK(NextSubtitleToDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace
