// The console's idle tick and its repaint after a slide change, on a 5,000-slide show with translations.
#include "show/show_controller.h"
#include "ui/vormelle_ui.h"

#include "offscreen_console.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vormelle;

using Console = bench::OffscreenConsole;

void BM_TickWithNothingChanged(benchmark::State& state)
{
    Console console(static_cast<std::size_t>(state.range(0)));
    const int repaints = console.window->refresh_count();
    for (auto _ : state)
        console.window->tick();
    if (console.window->refresh_count() != repaints)
        state.SkipWithError("an idle tick repainted");
}
BENCHMARK(BM_TickWithNothingChanged)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_RepaintAfterSlideChange(benchmark::State& state)
{
    Console console(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        if (console.controller->current_index() + 1 >= console.controller->slide_count())
            console.controller->goto_index(0);
        console.window->next_slide();
        // Let the window draw what changed, as the event loop would before the next frame.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RepaintAfterSlideChange)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
