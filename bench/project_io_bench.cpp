// Save, open and autosave of a 5,000-slide project with two translations, comments and a translation cache; and
// how long an autosave keeps the console thread.

#include "core/project/project_io.h"
#include "show/show_controller.h"
#include "support/process_scratch.h"
#include "translation/translator_cache.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vormelle;

constexpr int kSlides = 5000;

fs::path scratch()
{
    static const fs::path path = [] {
        const fs::path& dir = vormelle::testing::process_scratch_folder("bench-project");
        // The autosave goes to the application folder: never the operator's own.
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        return dir;
    }();
    return path;
}

// A show as a long play leaves it: every slide translated twice, a comment on every tenth, a full cache.
ShowController& large_show()
{
    static ShowController* show = [] {
        scratch();
        auto* controller = new ShowController();
        ShowSnapshot snapshot;
        std::vector<std::string> originals, first, second, comments;
        nlohmann::json cache = nlohmann::json::object();
        for (int index = 0; index < kSlides; ++index) {
            originals.push_back("Hamlet: Être ou ne pas être, voilà la question numéro " + std::to_string(index));
            first.push_back("To be or not to be, that is question number " + std::to_string(index));
            second.push_back("Sein oder Nichtsein, das ist die Frage Nummer " + std::to_string(index));
            comments.push_back(index % 10 == 0 ? "Cue light " + std::to_string(index) : "");
            cache[translation_cache_key("fr", "en", originals.back())] = { { "text", first.back() }, { "src", "fr" },
                { "dst", "en" }, { "provider", "google" }, { "ts", 1700000000 } };
        }
        for (std::size_t index = 0; index < originals.size(); ++index) {
            SlideRecord slide = new_slide_record(originals[index]);
            slide.translation_1 = first[index];
            slide.translation_2 = second[index];
            slide.comment = comments[index];
            snapshot.slides.push_back(std::move(slide));
        }
        controller->restore_state(snapshot);
        translator().merge_cache(cache);
        controller->save_project(scratch() / "large.sproj");
        return controller;
    }();
    return *show;
}

void BM_SaveProject(benchmark::State& state)
{
    ShowController& show = large_show();
    for (auto _ : state)
        benchmark::DoNotOptimize(show.save_project(scratch() / "large.sproj"));
    state.counters["bytes"] = static_cast<double>(fs::file_size(scratch() / "large.sproj"));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state)
{
    large_show();
    ShowController show;
    for (auto _ : state)
        benchmark::DoNotOptimize(show.load_project(scratch() / "large.sproj"));
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

void BM_Autosave(benchmark::State& state)
{
    ShowController& show = large_show();
    for (auto _ : state) {
        show.mark_unsaved();
        benchmark::DoNotOptimize(show.autosave_project(scratch() / "autosave.sproj"));
    }
}
BENCHMARK(BM_Autosave)->Unit(benchmark::kMillisecond);

// What the console's tick pays for an autosave: the copy of the show taken on its thread (the file is built and
// written in the background; the wait for it is not timed).
void BM_AutosaveConsoleStall(benchmark::State& state)
{
    ShowController& show = large_show();
    const nlohmann::ordered_json settings = nlohmann::ordered_json::object();
    // Later than any autosave an earlier benchmark made, so every tick is due.
    double now = static_cast<double>(std::time(nullptr)) + 1'000'000;
    for (auto _ : state) {
        show.mark_unsaved();
        now += 3600;
        benchmark::DoNotOptimize(show.run_autosave_cadence(settings, now));
        state.PauseTiming();
        show.wait_for_autosave();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutosaveConsoleStall)->Unit(benchmark::kMillisecond);

// The whole cache, as a save builds it.
void BM_BuildProjectCache(benchmark::State& state)
{
    ShowController& show = large_show();
    for (auto _ : state)
        benchmark::DoNotOptimize(show.get_project_cache());
}
BENCHMARK(BM_BuildProjectCache)->Unit(benchmark::kMillisecond);

void BM_FormatJsonProject(benchmark::State& state)
{
    ShowController& show = large_show();
    const auto cache = show.get_project_cache();
    std::vector<std::string> originals;
    std::vector<std::string> translations;
    show.show().records().for_each([&](std::size_t, const SlideRecord& slide) {
        originals.push_back(slide.text);
        translations.push_back(slide.translation_1);
    });
    for (auto _ : state)
        benchmark::DoNotOptimize(
            project_format::format_json_project(originals, translations, cache, "2025-01-01T00:00:00Z"));
}
BENCHMARK(BM_FormatJsonProject)->Unit(benchmark::kMillisecond);

} // namespace
