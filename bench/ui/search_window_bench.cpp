// The search window on a 5,000-slide show where the word is on every slide: each step the operator takes runs on
// the console thread, so each is one stall of the console. "stall_ms" is the longest single step of an iteration.
#include "show/show_controller.h"
#include "ui/search_window.h"
#include "ui/vormelle_ui.h"

#include "offscreen_console.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace vormelle;
using Clock = std::chrono::steady_clock;

constexpr int kSlides = 5000;

using Console = bench::OffscreenConsole;

// Runs one step and lets the window draw what it changed, as the event loop would before the next frame.
template <typename Step> double timed_ms(Step step)
{
    const auto start = Clock::now();
    step();
    QApplication::processEvents();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Open the window (Ctrl+F), search a word found 5,000 times, go to the last result, close.
void BM_SearchWindowWithEveryResult(benchmark::State& state)
{
    Console console(kSlides);
    double worst = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        ui::SearchReplaceWindow* window = nullptr;
        worst = std::max(worst, timed_ms([&] { window = console.window->open_search_window(); }));
        window->find_field()->setText("window");
        worst = std::max(worst, timed_ms([&] { window->run_search(); }));
        rows = window->rows().size();
        worst = std::max(worst, timed_ms([&] { window->select_row(static_cast<int>(rows) - 1); }));
        worst = std::max(worst, timed_ms([&] { window->close(); }));
    }
    if (rows != kSlides)
        state.SkipWithError("the word should be found once on every slide");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["stall_ms"] = worst;
}
BENCHMARK(BM_SearchWindowWithEveryResult)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
