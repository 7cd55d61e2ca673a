// The operator's checks before a show on a full-length show: the text-fit check of every slide, auto-fit of the
// slides that overflow, and a search over every original and translation 1, literal and regular expression.
#include "core/search/occurrences.h"
#include "show/show_controller.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace vormelle;

constexpr int kShowSlides = 5000;
constexpr int kOverflowingSlides = 500;

// Two lines of dialogue, as a split script gives them, with a translation of the same length.
SlideRecord dialogue_slide(int index)
{
    SlideRecord slide = new_slide_record("ROMÉO. — Ligne " + std::to_string(index)
        + " : quelle lumière perce à cette fenêtre ?\nC'est l'orient, et Juliette est le soleil.");
    slide.translation_1 = "ROMEO. — Line " + std::to_string(index)
        + ": what light through yonder window breaks?\nIt is the east, and Juliet is the sun.";
    return slide;
}

// A speech that wraps to more lines than the frame holds at the show's size, though it fits a few sizes smaller.
SlideRecord overflowing_slide(int index)
{
    SlideRecord slide = new_slide_record("Tirade " + std::to_string(index)
        + " : mais doucement, quelle lumière perce à cette fenêtre là-haut ? C'est l'orient, et Juliette est le "
          "soleil ! Lève-toi, beau soleil, et tue la lune envieuse, qui est déjà malade et pâle de chagrin de ce "
          "que toi, sa servante, tu sois bien plus belle qu'elle. Ne sois pas sa servante, puisqu'elle est jalouse.");
    return slide;
}

void install(ShowController& show, int slides, int overflowing)
{
    ShowSnapshot snapshot;
    for (int i = 0; i < slides; ++i)
        snapshot.slides.push_back(i < overflowing ? overflowing_slide(i) : dialogue_slide(i));
    show.restore_state(snapshot);
    show.clear_history();
}

void BM_PreflightWholeShow(benchmark::State& state)
{
    ShowController show;
    install(show, kShowSlides, 0);
    for (auto _ : state) {
        const preflight::PreflightReport report = show.run_preflight_check();
        if (report.checked_slides != kShowSlides || !report.ok())
            state.SkipWithError("the dialogue slides should all be checked and fit");
    }
}
BENCHMARK(BM_PreflightWholeShow)->Unit(benchmark::kMillisecond);

void BM_AutoFitOverflowingSlides(benchmark::State& state)
{
    ShowController show;
    install(show, kOverflowingSlides, kOverflowingSlides);
    const ShowSnapshot before = show.make_history_snapshot();
    std::size_t solved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        show.restore_state(before);
        show.clear_history();
        const preflight::PreflightReport report = show.run_preflight_check();
        if (report.issue_count() != kOverflowingSlides) {
            state.SkipWithError("every long speech should overflow at the show's size");
            break;
        }
        state.ResumeTiming();
        const auto changes = show.auto_fit_preflight_issues(report.issues);
        solved = 0;
        for (const preflight::AutoFitChange& change : changes)
            solved += change.solved ? 1 : 0;
    }
    state.counters["slides_solved"] = static_cast<double>(solved);
}
BENCHMARK(BM_AutoFitOverflowingSlides)->Unit(benchmark::kMillisecond);

// One search as the search window runs it, over both fields of every slide.
void run_search(benchmark::State& state, const std::string& token, const search::SearchOptions& options)
{
    ShowController show;
    install(show, kShowSlides, 0);
    std::size_t found = 0;
    for (auto _ : state) {
        const auto occurrences
            = search::find_occurrences(show.show().records(), { token }, options, search::SearchScope::both);
        found = occurrences.size();
    }
    if (found == 0)
        state.SkipWithError("the search should find something");
    state.counters["occurrences"] = static_cast<double>(found);
}

void BM_LiteralSearchRareWord(benchmark::State& state) { run_search(state, "Ligne 4321", {}); }
BENCHMARK(BM_LiteralSearchRareWord)->Unit(benchmark::kMillisecond);

void BM_LiteralSearchWordOnEverySlide(benchmark::State& state) { run_search(state, "soleil", {}); }
BENCHMARK(BM_LiteralSearchWordOnEverySlide)->Unit(benchmark::kMillisecond);

void BM_RegexSearch(benchmark::State& state)
{
    run_search(
        state, R"(\b(lumi\w+|light)\s+\w+)", { .case_sensitive = false, .whole_word = false, .regex_mode = true });
}
BENCHMARK(BM_RegexSearch)->Unit(benchmark::kMillisecond);

} // namespace
