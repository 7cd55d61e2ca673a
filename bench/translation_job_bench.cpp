// A machine-translation job over 2,000 slides against the fake translation service on the loopback, which
// answers at once: what the job costs beyond its 30 ms pause after each written slide. Reported as counters: the
// slides written, the pauses' share of the time, and the overhead over the pauses in per cent.

#include "show/show_controller.h"
#include "support/fake_translation_server.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr double kPauseSeconds = 0.030;

void run_job(benchmark::State& state, vormelle::TranslationJobKind kind)
{
    const auto slides = static_cast<std::size_t>(state.range(0));
    vormelle::testing::FakeTranslationServer server;
    double written_total = 0;
    double seconds_total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vormelle::ShowController show;
        show.translation_jobs().set_client_factory([&server](const std::string& source, const std::string& target) {
            vormelle::TranslationServiceConfig config;
            config.base_url = server.url();
            config.api_key = "bench";
            return vormelle::make_translation_client(config, source, target);
        });
        std::vector<std::string> texts;
        for (std::size_t slide = 0; slide < slides; ++slide)
            texts.push_back("Réplique numéro " + std::to_string(slide) + ", dite lentement.");
        show.restore_state(vormelle::snapshot_of_texts(texts, 0));
        std::size_t written = 0;
        show.translation_jobs().set_progress_hook([&written](const vormelle::TranslationProgress&) { ++written; });
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        show.start_translation_job(kind);
        show.translation_jobs().wait();
        seconds_total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        written_total += static_cast<double>(written);
    }
    const double pauses = written_total * kPauseSeconds;
    state.counters["slides_written"] = written_total / static_cast<double>(state.iterations());
    state.counters["pauses_s"] = pauses / static_cast<double>(state.iterations());
    state.counters["overhead_pct"] = pauses > 0 ? 100.0 * (seconds_total - pauses) / pauses : 0.0;
    state.counters["requests"] = static_cast<double>(server.request_count()) / static_cast<double>(state.iterations());
}

void BM_AutomaticJob(benchmark::State& state) { run_job(state, vormelle::TranslationJobKind::automatic); }
void BM_MissingJob(benchmark::State& state) { run_job(state, vormelle::TranslationJobKind::missing_primary); }

BENCHMARK(BM_AutomaticJob)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_MissingJob)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
