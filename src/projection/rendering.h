#pragma once

#include "core/projection/display_state.h"
#include "core/projection/layout_engine.h"
#include "core/text/colors.h"

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace vormelle::projection {

// Everything one frame depends on. Defaults are those of a fresh projection window; the look is in the records the
// display state holds.
struct RenderRequest {
    std::string text;
    ProjectionFont font;
    layout::Rect frame_rect { 100, 518, 1080, 144 };
    bool show_frame = true;
    ProjectionLayout text_layout;
    ProjectionTextStyle style;
    std::string text_role = "normal";
    ProjectionStageStyle stage;
    std::optional<FrameCorners> frame_corners;
};

RenderRequest render_request_for(const DisplayState& state);

// The frame outline is always white and this wide.
inline constexpr int kFrameOutlineWidth = 3;

// Font size of a stage direction: the normal size times the stage scale, at least the smallest font size.
int stage_font_size(int font_size, double stage_font_scale);

// Draws projection frames with SDL2_ttf on an SDL renderer.
//
// Each line is rendered from glyphs once per text and style: its shadow, eight outline copies and the text itself are
// composed on the CPU into one texture cropped to the pixels they cover (compose_line), which the renderer draws with
// one copy. The textures of the last frame that showed text are kept: redrawing an unchanged slide (the window
// uncovered, the frame dragged, a blackout lifted) renders no glyphs and uploads nothing, and a frame with other text
// frees the rest. No texture is colour-modulated, so the software renderer keeps its fast path.
class TextRenderer {
public:
    explicit TextRenderer(SDL_Renderer* renderer);
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;
    ~TextRenderer();

    // Fills the target with the background, draws the laid-out lines centred in the frame with shadow and outline,
    // the frame outline when asked, presents, and returns the layout report. Text is not clipped to the frame.
    layout::TextLayoutReport render_text(const RenderRequest& request);

    // Frees every line texture; the next frame renders its lines anew. Called when the renderer lost its textures
    // (SDL_RENDER_DEVICE_RESET).
    void release_textures();

    // Lines rendered from glyphs so far (cache misses); for tests and benchmarks.
    std::size_t lines_rendered() const { return m_lines_rendered; }
    std::size_t cached_lines() const { return m_lines.size(); }

private:
    struct FontHandle;
    struct CachedLine;

    FontHandle& font(const std::string& family, int size, bool italic);
    CachedLine* line_texture(const std::string& text, FontHandle& font, const RenderRequest& request, Rgb fg);
    void draw_frame_outline(const RenderRequest& request);
    void evict_stale_lines();

    SDL_Renderer* m_renderer;
    std::map<std::string, std::string> m_font_files;
    std::map<std::string, std::unique_ptr<FontHandle>> m_fonts;
    std::unordered_map<std::string, std::unique_ptr<CachedLine>> m_lines;
    std::size_t m_frame_number = 0;
    std::size_t m_lines_rendered = 0;
};

} // namespace vormelle::projection
