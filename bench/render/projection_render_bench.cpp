// Frame cost of the projection renderer on a real window (run under Xvfb 1920x1080 with SDL's default renderer).
// Every frame ends with a 1x1 read-back, so the figure includes the GPU or X server work, not just its queueing.
// Compare each figure with EmptyFrame, the floor of clear + present.

#include "projection/font_lookup.h"
#include "projection/line_compositor.h"
#include "projection/rendering.h"

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace vormelle::projection;

class Window {
public:
    Window()
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error(SDL_GetError());
        SDL_Rect bounds {};
        SDL_GetDisplayBounds(0, &bounds);
        m_window = SDL_CreateWindow("bench", 0, 0, bounds.w, bounds.h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
        if (!m_renderer)
            throw std::runtime_error(SDL_GetError());
        SDL_RendererInfo info {};
        SDL_GetRendererInfo(m_renderer, &info);
        m_name = info.name;
        m_width = bounds.w;
        m_height = bounds.h;
        m_text = std::make_unique<TextRenderer>(m_renderer);
    }
    ~Window()
    {
        m_text.reset();
        SDL_DestroyRenderer(m_renderer);
        SDL_DestroyWindow(m_window);
        SDL_Quit();
    }

    void sync()
    {
        std::uint32_t pixel = 0;
        const SDL_Rect one { 0, 0, 1, 1 };
        SDL_RenderReadPixels(m_renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        benchmark::DoNotOptimize(pixel);
        SDL_PumpEvents();
    }

    // Four lines in two languages; every line carries the suffix, so a new suffix is a slide none of whose lines
    // the renderer has seen.
    RenderRequest slide(const std::string& suffix) const
    {
        RenderRequest request;
        request.text = "Four lines of seventy-two pixel text " + suffix + "\nwith a three pixel outline and shadow "
            + suffix + "\n\nand a second language below the gap " + suffix + "\nin two lines of its own " + suffix;
        request.font.family = "DejaVu Sans";
        request.font.effective_size = 72;
        request.style.outline_px = 3;
        request.style.shadow_px = 3;
        request.text_layout.max_lines = 4;
        request.frame_rect = { 100, m_height / 2, m_width - 200, m_height / 2 - 20 };
        return request;
    }

    SDL_Renderer* m_renderer = nullptr;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<TextRenderer> m_text;
    std::string m_name;
    int m_width = 0;
    int m_height = 0;
};

Window& window()
{
    static Window instance;
    return instance;
}

void EmptyFrame(benchmark::State& state)
{
    Window& w = window();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(w.m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(w.m_renderer);
        SDL_RenderPresent(w.m_renderer);
        w.sync();
    }
    state.SetLabel(w.m_name);
}

void NewSlide(benchmark::State& state)
{
    Window& w = window();
    long counter = 0;
    const std::size_t rendered = w.m_text->lines_rendered();
    for (auto _ : state) {
        w.m_text->render_text(w.slide(std::to_string(++counter)));
        w.sync();
    }
    state.counters["lines_rendered_per_frame"] = benchmark::Counter(
        static_cast<double>(w.m_text->lines_rendered() - rendered), benchmark::Counter::kAvgIterations);
    state.SetLabel(w.m_name);
}

void UnchangedSlide(benchmark::State& state)
{
    Window& w = window();
    const RenderRequest request = w.slide("again");
    w.m_text->render_text(request);
    const std::size_t rendered = w.m_text->lines_rendered();
    for (auto _ : state) {
        w.m_text->render_text(request);
        w.sync();
    }
    state.counters["glyph_renders"] = static_cast<double>(w.m_text->lines_rendered() - rendered);
    state.SetLabel(w.m_name);
}

// Composing one 72 px line with a 3 px outline and shadow on the CPU, without a window: the part of a new slide's
// cost that grows with the number of lines.
void ComposeLine(benchmark::State& state)
{
    if (TTF_Init() != 0)
        throw std::runtime_error(TTF_GetError());
    TTF_Font* font = TTF_OpenFont(resolve_font_file("DejaVu Sans").file.c_str(), 72);
    if (!font)
        throw std::runtime_error(TTF_GetError());
    SDL_Surface* rendered
        = TTF_RenderUTF8_Blended(font, "with a three pixel outline and shadow 1", SDL_Color { 255, 255, 255, 255 });
    LineMask mask { rendered->w, rendered->h, {} };
    for (int y = 0; y < rendered->h; ++y)
        for (int x = 0; x < rendered->w; ++x)
            mask.coverage.push_back(static_cast<std::uint8_t>(
                reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(rendered->pixels) + y * rendered->pitch)[x]
                >> 24));
    SDL_FreeSurface(rendered);
    TTF_CloseFont(font);
    TTF_Quit();
    const LineLook look { vormelle::kWhite, 3, vormelle::kBlack, 3, vormelle::Rgb { 60, 60, 60 } };
    for (auto _ : state)
        benchmark::DoNotOptimize(compose_line(mask, look));
    state.counters["pixels"] = static_cast<double>(mask.width * mask.height);
}

BENCHMARK(ComposeLine)->Unit(benchmark::kMicrosecond);
// A frame's work is mostly in the X server and the GL driver's threads, not in this thread's CPU time: the run
// length is counted in wall time, or an empty frame would be repeated for minutes.
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(NewSlide)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(UnchangedSlide)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Name("EmptyFrameAgain");

} // namespace
