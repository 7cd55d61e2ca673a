// Cost of one edit (undo snapshot plus change) on a full-length show, and the memory that a full undo history
// holds. The show: 5,000 slides of about 60 characters, each with two translations of about 60 characters.
//
// Memory is counted exactly: this program replaces the global allocation functions and keeps a running total of
// live heap bytes. "history_extra_bytes" is what the heap grew by while 80 edits filled the undo history, and
// "rss_extra_bytes" the growth of the resident set over the same span (coarser: whole pages, counted after the
// allocator has returned the pages it held free).
#include "show/show_controller.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<long long> live_heap_bytes { 0 };

} // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    live_heap_bytes.fetch_add(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
    return block;
}

void* operator new[](std::size_t size) { return operator new(size); }

void operator delete(void* block) noexcept
{
    if (block == nullptr)
        return;
    live_heap_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
    std::free(block);
}

void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }

namespace {

using vormelle::ShowController;
using vormelle::ShowSnapshot;

constexpr std::size_t slide_count = 5000;

std::string line(const char* kind, std::size_t index)
{
    std::string text = std::string(kind) + " " + std::to_string(index) + " : ";
    while (text.size() < 60)
        text += "les mots du texte ";
    return text.substr(0, 60);
}

// A show as an open project would install it.
void fill_show(ShowController& show)
{
    std::vector<std::string> originals;
    std::vector<std::string> first;
    std::vector<std::string> second;
    for (std::size_t i = 0; i < slide_count; ++i) {
        originals.push_back(line("Réplique", i));
        first.push_back(line("Line", i));
        second.push_back(line("Zeile", i));
    }
    ShowSnapshot snapshot;
    for (std::size_t i = 0; i < slide_count; ++i) {
        vormelle::SlideRecord slide = vormelle::new_slide_record(originals[i]);
        slide.translation_1 = first[i];
        slide.translation_2 = second[i];
        slide.status_1 = vormelle::TranslationStatus::machine;
        slide.status_2 = vormelle::TranslationStatus::validated;
        snapshot.slides.push_back(std::move(slide));
    }
    show.restore_state(snapshot);
    show.clear_history();
}

// Moves the current slide without touching the history (as navigation will).
void select(ShowController& show, std::size_t index)
{
    ShowSnapshot snapshot = show.make_history_snapshot();
    snapshot.index = static_cast<long long>(index);
    show.restore_state(snapshot);
}

long long resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    long long total_pages = 0;
    long long resident_pages = 0;
    statm >> total_pages >> resident_pages;
    return resident_pages * sysconf(_SC_PAGESIZE);
}

// One edit per iteration, each on a different slide, with the history full at 80 entries (the steady state). The
// history is filled with ordinary text edits first: an edit measured in pairs with its undo (clear, then undo)
// would otherwise never grow it past one level.
template <typename Edit> void run_edits(benchmark::State& state, Edit edit)
{
    ShowController show;
    fill_show(show);
    std::size_t step = 0;
    for (; step < ShowController::history_limit; ++step) {
        select(show, (step * 61) % show.slide_count());
        show.update_slide(line("Filled", step));
    }
    for (auto _ : state) {
        state.PauseTiming();
        select(show, (step * 61) % show.slide_count());
        state.ResumeTiming();
        edit(show, step++);
    }
    state.counters["undo_levels"] = static_cast<double>(show.history().undo_count());
}

void edit_slide_text(benchmark::State& state)
{
    run_edits(state, [](ShowController& show, std::size_t step) { show.update_slide(line("Edited", step)); });
}
BENCHMARK(edit_slide_text)->Repetitions(5)->ReportAggregatesOnly(true);

void edit_translation(benchmark::State& state)
{
    run_edits(state, [](ShowController& show, std::size_t step) { show.update_translation_entry(line("Edit", step)); });
}
BENCHMARK(edit_translation)->Repetitions(5)->ReportAggregatesOnly(true);

void edit_insert_then_delete(benchmark::State& state)
{
    run_edits(state, [](ShowController& show, std::size_t step) {
        if (step % 2 == 0)
            show.insert_slide_after(line("New", step));
        else
            show.delete_current_slide();
    });
}
BENCHMARK(edit_insert_then_delete)->Repetitions(5)->ReportAggregatesOnly(true);

void edit_split_then_merge(benchmark::State& state)
{
    run_edits(state, [](ShowController& show, std::size_t step) {
        if (step % 2 == 0)
            show.split_current_slide(30);
        else
            show.merge_with_next();
    });
}
BENCHMARK(edit_split_then_merge)->Repetitions(5)->ReportAggregatesOnly(true);

void edit_clear_all_translations(benchmark::State& state)
{
    run_edits(state, [](ShowController& show, std::size_t step) {
        if (step % 2 == 0)
            show.clear_all_translations();
        else
            show.undo();
    });
}
BENCHMARK(edit_clear_all_translations)->Repetitions(5)->ReportAggregatesOnly(true);

void undo_then_redo(benchmark::State& state)
{
    ShowController show;
    fill_show(show);
    for (std::size_t i = 0; i < ShowController::history_limit; ++i) {
        select(show, (i * 61) % slide_count);
        show.update_slide(line("Edited", i));
    }
    for (auto _ : state) {
        show.undo();
        show.redo();
    }
}
BENCHMARK(undo_then_redo)->Repetitions(5)->ReportAggregatesOnly(true);

// Memory held by a full history of 80 edits; each edit touches a different part of the show so that no two
// snapshots share the changed storage.
template <typename Edit> void measure_history(benchmark::State& state, Edit edit)
{
    for (auto _ : state) {
        ShowController show;
        fill_show(show);
        // Hand the pages freed while the show was built back to the system first: the history's snapshots would
        // otherwise reuse them and the resident set would not move at all.
        malloc_trim(0);
        const long long heap_before = live_heap_bytes.load();
        const long long rss_before = resident_bytes();
        for (std::size_t i = 0; i < ShowController::history_limit; ++i) {
            select(show, (i * 61) % show.slide_count());
            edit(show, i);
        }
        state.counters["history_extra_bytes"] = static_cast<double>(live_heap_bytes.load() - heap_before);
        state.counters["rss_extra_bytes"] = static_cast<double>(resident_bytes() - rss_before);
        state.counters["undo_levels"] = static_cast<double>(show.history().undo_count());
    }
}

void history_memory_slide_edits(benchmark::State& state)
{
    measure_history(state, [](ShowController& show, std::size_t i) { show.update_slide(line("Edited", i)); });
}
BENCHMARK(history_memory_slide_edits)->Iterations(1);

void history_memory_mixed_edits(benchmark::State& state)
{
    measure_history(state, [](ShowController& show, std::size_t i) {
        switch (i % 4) {
        case 0:
            show.insert_slide_after(line("New", i));
            break;
        case 1:
            show.split_current_slide(30);
            break;
        case 2:
            show.merge_with_next();
            break;
        default:
            show.update_current_texts(line("A", i), line("B", i), line("C", i));
            break;
        }
    });
}
BENCHMARK(history_memory_mixed_edits)->Iterations(1);

void history_memory_clear_translations(benchmark::State& state)
{
    measure_history(state, [](ShowController& show, std::size_t i) {
        // Alternate a full clear with retyping one translation, so that every clear has something to clear.
        if (i % 2 == 0)
            show.clear_all_translations();
        else
            show.update_translation_entry(line("Typed", i));
    });
}
BENCHMARK(history_memory_clear_translations)->Iterations(1);

} // namespace
