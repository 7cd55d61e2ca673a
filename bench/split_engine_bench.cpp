// Preparing and splitting a full play: about 3,000 lines of speakers, speech, cues and notes, as an import
// of a long evening's script would give.

#include "core/script/script_import.h"
#include "core/script/split_engine.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

// Builds the play by a fixed rule with no randomness, so every run times the same text. The
// running line count is checked only before each exchange, so the last scene can pass 3000 by a
// few lines from its cue, direction and closing blocks.
std::string full_play()
{
    static constexpr std::array<const char*, 6> speakers { "HAMLET", "HORATIO", "OPHELIA", "LA REINE", "JEAN-PIERRE",
        "LE ROI" };
    static constexpr std::array<const char*, 8> speeches {
        "Who goes there ?",
        "Nay, answer me: stand, and unfold yourself.",
        "Long live the king! You come most carefully upon your hour.",
        "\u00ab Tis now struck twelve; get thee to bed, Francisco. \u00bb",
        "For this relief much thanks: 'tis bitter cold, and I am sick at heart, and the night is long and "
        "the watch is weary, but we stay because the ghost may walk again before the morning comes.",
        "Never.",
        "What, has this thing appeared again to-night\u2026",
        "I have seen nothing, and yet I know that something walks on these walls when the bell strikes one.",
    };
    std::string play;
    int line = 0;
    for (int scene = 1; line < 3000; ++scene) {
        // The scene heading, a blank line and the entry direction count as three lines.
        play += "SCENE " + std::to_string(scene) + "\n\n[Enter the guards]\n";
        line += 3;
        for (int exchange = 0; exchange < 40 && line < 3000; ++exchange) {
            // Speaker (scene + exchange) % 6 and speech (scene * 7 + exchange) % 8 change the
            // pairings from scene to scene: scene 1, exchange 0 gives HORATIO with the last
            // speech.
            const char* speaker = speakers[(scene + exchange) % speakers.size()];
            const char* speech = speeches[(scene * 7 + exchange) % speeches.size()];
            // Exchanges 0, 3, 6 and so on put the speaker on a line of its own above the speech;
            // the rest use the "NAME : speech" form, so both shapes reach the importer.
            if (exchange % 3 == 0) {
                play += std::string(speaker) + "\n" + speech + "\n";
                line += 2;
            } else {
                play += std::string(speaker) + " : " + speech + "\n";
                ++line;
            }
            // Exchanges 4, 13, 22 and 31 add a sound cue and a note, and exchanges 7, 20 and 33
            // add a stage direction block.
            if (exchange % 9 == 4) {
                play += "[SON] Thunder, far away\n* check the props\n\n";
                line += 3;
            }
            if (exchange % 13 == 7) {
                play += "[DIDASCALIE]\nHe crosses the stage.\nShe waits.\n\n";
                line += 4;
            }
        }
        play += "[NOIR]\n---\n";
        line += 2;
    }
    return play;
}

const std::string& play()
{
    // Generated once and shared by all four benchmarks.
    static const std::string text = full_play();
    return text;
}

void BM_NormalizeImportText(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vormelle::normalize_import_text(play()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * play().size()));
}
BENCHMARK(BM_NormalizeImportText)->Unit(benchmark::kMillisecond);

void BM_PrepareTheatreScript(benchmark::State& state)
{
    // Normalized once, before the loop, so only the preparation step is timed.
    const std::string normalized = vormelle::normalize_import_text(play());
    for (auto _ : state)
        benchmark::DoNotOptimize(vormelle::prepare_theatre_script_text(normalized));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * normalized.size()));
}
BENCHMARK(BM_PrepareTheatreScript)->Unit(benchmark::kMillisecond);

void BM_SplitPreparedPlay(benchmark::State& state)
{
    const std::string prepared = vormelle::prepare_theatre_script_text(vormelle::normalize_import_text(play())).text;
    // Only the last iteration's slide count is reported; every iteration splits the same text.
    std::size_t slides = 0;
    for (auto _ : state) {
        const auto result = vormelle::split_subtitles(prepared);
        slides = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["slides"] = static_cast<double>(slides);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * prepared.size()));
}
BENCHMARK(BM_SplitPreparedPlay)->Unit(benchmark::kMillisecond);

void BM_ImportPipeline(benchmark::State& state)
{
    // Times normalization, preparation and splitting together on every iteration.
    for (auto _ : state) {
        const auto prepared = vormelle::prepare_theatre_script_text(vormelle::normalize_import_text(play()));
        benchmark::DoNotOptimize(vormelle::split_subtitles(prepared.text));
    }
    // Reports the target line count, not the number generated, which can be a little higher.
    state.counters["lines"] = 3000;
}
BENCHMARK(BM_ImportPipeline)->Unit(benchmark::kMillisecond);

} // namespace
