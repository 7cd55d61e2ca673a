/*
 * Times vormelle::classify_slide_text over a fixed mix of ten slide texts and over single dialogue
 * and sound-cue lines, and times vormelle::slide_requires_translation on one dialogue line. Each
 * benchmark holds its input outside the timed loop, so only the call itself is measured.
 */
#include "core/slides/slide_model.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A mix close to a real play: mostly dialogue lines, with a few cues, notes and black slides.
const std::vector<std::string>& sample_texts()
{
    // Built once, on the first call, so building the vector never falls inside a timed loop.
    static const std::vector<std::string> texts {
        "HAMLET: Être ou ne pas être, c'est là la question.",
        "Je ne sais pas ce que vous voulez dire,\nmais je vous écoute.",
        "Bonjour, madame. Il fait beau aujourd'hui, n'est-ce pas ?",
        "[SON 3] Tonnerre au loin",
        "# Régie: lumière",
        "#noir",
        "**[SILENCE]**",
        "",
        "…",
        "Non.",
    };
    return texts;
}

void classify_mixed_show(benchmark::State& state)
{
    const auto& texts = sample_texts();
    for (auto _ : state) {
        // One benchmark iteration classifies all ten texts, including the empty string and the
        // single ellipsis.
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(vormelle::classify_slide_text(text));
    }
    // Items count texts rather than loop passes, so the per-item rate can be compared with the
    // single-line benchmarks below.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(classify_mixed_show);

void classify_dialogue_line(benchmark::State& state)
{
    const std::string text = "Bonjour, madame. Il fait beau aujourd'hui, n'est-ce pas ?";
    for (auto _ : state)
        benchmark::DoNotOptimize(vormelle::classify_slide_text(text));
}
BENCHMARK(classify_dialogue_line);

void classify_sound_cue(benchmark::State& state)
{
    const std::string text = "[SON 3] Tonnerre au loin";
    for (auto _ : state)
        benchmark::DoNotOptimize(vormelle::classify_slide_text(text));
}
BENCHMARK(classify_sound_cue);

void requires_translation_dialogue(benchmark::State& state)
{
    const std::string text = "Bonjour, madame. Il fait beau aujourd'hui, n'est-ce pas ?";
    for (auto _ : state)
        benchmark::DoNotOptimize(vormelle::slide_requires_translation(text));
}
BENCHMARK(requires_translation_dialogue);

} // namespace
