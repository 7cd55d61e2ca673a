// The console's idle tick and its repaint after a slide change, on a 5,000-slide show with translations.
#include "show/show_controller.h"
#include "ui/vormelle_ui.h"

#include "offscreen_application.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vormelle;

struct Console {
    std::shared_ptr<ShowController> controller = std::make_shared<ShowController>();
    std::unique_ptr<ui::VormelleUI> window;

    explicit Console(std::size_t slides)
    {
        bench::offscreen_application();
        window = std::make_unique<ui::VormelleUI>(controller, nullptr, [] {});
        ShowSnapshot snapshot;
        for (std::size_t i = 0; i < slides; ++i) {
            SlideRecord slide
                = new_slide_record("Line " + std::to_string(i) + ": what light through yonder window breaks?");
            slide.translation_1 = "Ligne " + std::to_string(i) + " : quelle lumière perce à cette fenêtre ?";
            snapshot.slides.push_back(std::move(slide));
        }
        controller->restore_state(snapshot);
        controller->clear_history();
        controller->clear_unsaved();
        window->show();
        window->tick();
        QApplication::processEvents();
    }
};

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
