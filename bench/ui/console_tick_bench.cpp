// The console's idle tick and its repaint after a slide change, on a 5,000-slide show with translations.
#include "show/show_controller.h"
#include "ui/vormelle_ui.h"

#include "offscreen_console.h"
#ifdef VORMELLE_BENCH_FAKE_TRANSLATION
#include "support/fake_translation_server.h"
#include "ui/run_ui.h"
#endif

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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

#ifdef VORMELLE_BENCH_FAKE_TRANSLATION
// The console's tick while a translation job writes a slide every 30 ms or so: each tick repaints what the job
// wrote. "max_tick_ms" is the longest tick (with the drawing it caused); "slides_written" how far the job got.
void BM_TickWhileATranslationJobWrites(benchmark::State& state)
{
    testing::FakeTranslationServer server;
    QObject task_context;
    bench::offscreen_application();
    const std::shared_ptr<ShowController> controller = make_console_controller(&task_context);
    controller->translation_jobs().set_client_factory([&server](const std::string& source, const std::string& target) {
        TranslationServiceConfig config;
        config.base_url = server.url();
        config.api_key = "bench";
        return make_translation_client(config, source, target);
    });
    ui::VormelleUI window(controller, nullptr, [] {});
    std::vector<std::string> texts;
    for (int i = 0; i < state.range(0); ++i)
        texts.push_back("Line " + std::to_string(i) + ": what light through yonder window breaks?");
    controller->restore_state(snapshot_of_texts(texts, 0));
    window.show();
    controller->start_translation_job(TranslationJobKind::missing_primary);
    double longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window.tick();
        QApplication::processEvents();
        longest = std::max(
            longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        // The console ticks every 250 ms; a few ticks per written slide are enough to see every write.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        state.ResumeTiming();
    }
    std::size_t written = 0;
    controller->show().records().for_each(
        [&written](std::size_t, const SlideRecord& slide) { written += slide.translation_1.empty() ? 0 : 1; });
    controller->translation_jobs().cancel();
    controller->translation_jobs().wait();
    if (written == 0)
        state.SkipWithError("the job wrote nothing while the console ticked");
    state.counters["max_tick_ms"] = longest;
    state.counters["slides_written"] = static_cast<double>(written);
}
BENCHMARK(BM_TickWhileATranslationJobWrites)->Arg(2000)->Iterations(300)->Unit(benchmark::kMillisecond);
#endif

} // namespace
