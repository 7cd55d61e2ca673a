/*
 * Turns a render request into one presented frame: render_text picks the size and colours (stage
 * or normal), lays the text out in the inset frame, clears to the background, draws the lines as a
 * vertically centred block with each line centred horizontally, adds the frame outline and
 * presents. font() keeps open TTF handles keyed by family, size and italic, and looks up each
 * family's file once. line_texture() renders a line in white, scales it, takes its alpha as
 * coverage and composes shadow and outline into one texture cached under a key of font, scales,
 * colours and text. Every render_text raises a frame counter that stamps the lines it uses, and
 * after a frame that drew text the unstamped lines are evicted.
 */
#include "projection/rendering.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"
#include "projection/font_lookup.h"
#include "projection/line_compositor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

namespace vormelle::projection {

namespace {

    // Widest and tallest line texture made; wider text is cut to its middle (which is what a centred line shows).
    constexpr int kMaxLineWidth = 8192;
    // Taller scaled lines are clamped to this height and squeezed into it, not cut.
    constexpr int kMaxLineHeight = 4096;

    // Lets std::unique_ptr free SDL surfaces on every return path of line_texture, including the
    // early failures.
    struct SurfaceDeleter {
        void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    };
    using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

    // Adapts an open TTF font to the layout engine's measuring interface; it does not own the
    // font, which FontHandle closes.
    class TtfMeasure final : public layout::FontLike {
    public:
        explicit TtfMeasure(TTF_Font* font)
            : m_font(font)
        {
        }
        // Copies the view because TTF_SizeUTF8 needs a NUL-terminated string; when measuring fails
        // it reports zero width and the font height, so the layout still advances by a line.
        std::pair<int, int> size(std::string_view text) const override
        {
            int width = 0;
            int height = 0;
            const std::string copy(text);
            if (TTF_SizeUTF8(m_font, copy.c_str(), &width, &height) != 0)
                return { 0, TTF_FontHeight(m_font) };
            return { width, height };
        }

    private:
        TTF_Font* m_font;
    };

    // The coverage of a line rendered white is its alpha channel.
    LineMask mask_of(SDL_Surface* surface)
    {
        // Rows are read through the pitch, which may be wider than width × 4, while the mask is
        // packed at width bytes per row; the top byte is alpha for the ARGB8888 surfaces that
        // blended rendering and the scaled copy produce.
        LineMask mask { surface->w, surface->h,
            std::vector<std::uint8_t>(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h)) };
        // Locking makes the pixels addressable for surfaces that need it before they are read.
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch);
            std::uint8_t* coverage = mask.coverage.data() + static_cast<std::size_t>(y) * surface->w;
            for (int x = 0; x < surface->w; ++x)
                coverage[x] = static_cast<std::uint8_t>(row[x] >> 24);
        }
        SDL_UnlockSurface(surface);
        return mask;
    }

    // A line too wide for one texture keeps its middle code points.
    std::string fit_for_texture(const std::string& line, TTF_Font* font, double scale_x)
    {
        // Each pass trims a tenth of the code points (at least one) from both ends and measures
        // again: 50 code points become the middle 40, while 2 code points give cut 1 and an empty
        // result, which line_texture treats as nothing to draw. A failed measurement ends the loop
        // with the current text.
        std::string text = line;
        int width = 0;
        int height = 0;
        while (TTF_SizeUTF8(font, text.c_str(), &width, &height) == 0 && width * scale_x > kMaxLineWidth) {
            const std::size_t length = text::length(text);
            const std::size_t cut = std::max<std::size_t>(1, length / 10);
            if (length <= 2 * cut)
                return {};
            text = text::slice(text, cut, length - cut);
        }
        return text;
    }

    void set_color(SDL_Renderer* renderer, Rgb color)
    {
        SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, 255);
    }

} // namespace

// Owns one open font and closes it on destruction; `key` also starts every line key made with this
// font.
struct TextRenderer::FontHandle {
    TTF_Font* font = nullptr;
    std::string key;
    std::unique_ptr<TtfMeasure> measure;
    ~FontHandle()
    {
        if (font)
            TTF_CloseFont(font);
    }
};

struct TextRenderer::CachedLine {
    // Null when the line covers no pixel (white space only).
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // Where the texture's top-left corner lies relative to the line's own top-left corner.
    int left = 0;
    int top = 0;
    // Width of the line itself, after scaling: what centring uses.
    int line_width = 0;
    // Frame number of the last render_text that used this line; evict_stale_lines compares it with
    // the current one.
    std::size_t last_used = 0;
    ~CachedLine()
    {
        if (texture)
            SDL_DestroyTexture(texture);
    }
};

// The product is truncated toward zero: size 40 with scale 0.8 gives 32, and a result below the
// smallest font size is raised to it.
int stage_font_size(int font_size, double stage_font_scale)
{
    return std::max(style_ranges::font_size.minimum, static_cast<int>(font_size * stage_font_scale));
}

// Dark keeps the frame geometry and style but drops the text, the frame and its corners; panic
// only blackens both backgrounds. The two apply independently.
RenderRequest render_request_for(const DisplayState& state)
{
    RenderRequest request;
    request.text = state.text;
    request.font = state.font;
    request.frame_rect = state.frame;
    request.show_frame = state.show_frame;
    request.text_layout = state.text_layout;
    request.style = state.style;
    request.text_role = state.text_role;
    request.stage = state.stage;
    request.frame_corners = state.frame_corners;
    if (state.dark) {
        request.text.clear();
        request.text_role = "normal";
        request.show_frame = false;
        request.frame_corners.reset();
    }
    if (state.panic) {
        // A panic must darken the stage: no background colour stays lit.
        request.style.bg = Rgb { 0, 0, 0 };
        request.stage.bg = Rgb { 0, 0, 0 };
    }
    return request;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer)
    : m_renderer(renderer)
{
    // A failed init throws, so no TextRenderer exists without the TTF library; the destructor's
    // TTF_Quit pairs with this call.
    if (TTF_Init() != 0)
        throw std::runtime_error(std::string("TrueType text unavailable: ") + TTF_GetError());
}

TextRenderer::~TextRenderer()
{
    // Lines and fonts go first because their destructors call SDL_DestroyTexture and
    // TTF_CloseFont, which must run before TTF_Quit.
    m_lines.clear();
    m_fonts.clear();
    TTF_Quit();
}

TextRenderer::FontHandle& TextRenderer::font(const std::string& family, int size, bool italic)
{
    // The unit separator keeps the family from running into the size, e.g. "Serif", 48, italic
    // gives "Serif\x1f48i".
    const std::string key = family + '\x1f' + std::to_string(size) + (italic ? "i" : "");
    if (auto found = m_fonts.find(key); found != m_fonts.end())
        return *found->second;
    auto file = m_font_files.find(family);
    if (file == m_font_files.end())
        file = m_font_files.emplace(family, resolve_font_file(family).file).first;
    auto handle = std::make_unique<FontHandle>();
    handle->key = key;
    handle->font = TTF_OpenFont(file->second.c_str(), size);
    // Falls back to the file resolve_font_file gives for an empty family; if that fails as well,
    // rendering cannot continue and throws.
    if (!handle->font) {
        rendering_log()->warn("Cannot open font file {}: {}", file->second, TTF_GetError());
        handle->font = TTF_OpenFont(resolve_font_file("").file.c_str(), size);
        if (!handle->font)
            throw std::runtime_error(std::string("no usable font: ") + TTF_GetError());
    }
    if (italic) {
        TTF_SetFontStyle(handle->font, TTF_STYLE_ITALIC);
        if (TTF_GetFontStyle(handle->font) != TTF_STYLE_ITALIC)
            rendering_log()->debug("Italic style unavailable for {}; drawing upright", family);
    }
    handle->measure = std::make_unique<TtfMeasure>(handle->font);
    // Sizes come and go as slides change; a handful of open fonts is plenty.
    if (m_fonts.size() >= 8)
        m_fonts.clear();
    return *m_fonts.emplace(key, std::move(handle)).first->second;
}

TextRenderer::CachedLine* TextRenderer::line_texture(
    const std::string& text, FontHandle& font, const RenderRequest& request, Rgb fg)
{
    const int outline = std::max(0, request.style.outline_px);
    const int shadow = std::max(0, request.style.shadow_px);
    // The key holds everything that changes the pixels: font key, both scales, text colour,
    // outline width and colour, shadow width and colour, then the text after a separator.
    const std::string key = font.key + '\x1f' + std::to_string(request.font.scale_x) + ','
        + std::to_string(request.font.scale_y) + ',' + to_hex_color(fg) + ',' + std::to_string(outline)
        + to_hex_color(request.style.outline_color) + ',' + std::to_string(shadow)
        + to_hex_color(request.style.shadow_color) + '\x1f' + text;
    if (auto found = m_lines.find(key); found != m_lines.end()) {
        // A hit refreshes the stamp so this frame's eviction keeps the line.
        found->second->last_used = m_frame_number;
        return found->second.get();
    }

    // Lines that trim to nothing, and lines that fail below, are not cached and are tried again on
    // every frame.
    const std::string drawable = fit_for_texture(text, font.font, request.font.scale_x);
    if (drawable.empty())
        return nullptr;
    // Drawn white so that alpha alone carries coverage; compose_line applies the colours.
    Surface rendered(TTF_RenderUTF8_Blended(font.font, drawable.c_str(), SDL_Color { 255, 255, 255, 255 }));
    if (!rendered) {
        rendering_log()->debug("Cannot render line: {}", TTF_GetError());
        return nullptr;
    }
    ++m_lines_rendered;
    // Example: 600 px wide at scale_x 1.5 gives 900 px; both sides are clamped to at least 1 and
    // the limits, and a stretched copy is made only when a side changes.
    const int scaled_width = std::clamp(static_cast<int>(rendered->w * request.font.scale_x), 1, kMaxLineWidth);
    const int scaled_height = std::clamp(static_cast<int>(rendered->h * request.font.scale_y), 1, kMaxLineHeight);
    if (scaled_width != rendered->w || scaled_height != rendered->h) {
        Surface scaled(SDL_CreateRGBSurfaceWithFormat(0, scaled_width, scaled_height, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!scaled || SDL_SoftStretchLinear(rendered.get(), nullptr, scaled.get(), nullptr) != 0) {
            rendering_log()->debug("Cannot scale line: {}", SDL_GetError());
            return nullptr;
        }
        rendered = std::move(scaled);
    }
    const LineMask mask = mask_of(rendered.get());
    // Only the mask is needed from here on, so the surface is freed before composing.
    rendered.reset();
    const ComposedLine composed = compose_line(mask,
        LineLook { fg, request.style.outline_px, request.style.outline_color, request.style.shadow_px,
            request.style.shadow_color });

    auto line = std::make_unique<CachedLine>();
    line->width = composed.width;
    line->height = composed.height;
    line->left = composed.left;
    line->top = composed.top;
    // The unscaled-by-effects text width, not the composed width with outline and shadow margins:
    // centring uses the text itself and then shifts by left/top.
    line->line_width = mask.width;
    line->last_used = m_frame_number;
    // A line with no covered pixels is cached with a null texture, so it is not rendered again and
    // render_text skips drawing it.
    if (!composed.pixels.empty()) {
        line->texture = SDL_CreateTexture(
            m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, composed.width, composed.height);
        if (!line->texture
            || SDL_UpdateTexture(line->texture, nullptr, composed.pixels.data(),
                   composed.width * static_cast<int>(sizeof(std::uint32_t)))
                != 0) {
            rendering_log()->debug("Cannot make line texture: {}", SDL_GetError());
            // The unique_ptr destroys a texture already created; nothing is cached.
            return nullptr;
        }
        // Blending is needed because the composed pixels carry their own alpha.
        SDL_SetTextureBlendMode(line->texture, SDL_BLENDMODE_BLEND);
    }
    return m_lines.emplace(key, std::move(line)).first->second.get();
}

void TextRenderer::evict_stale_lines()
{
    // Removes every line not used in the current frame.
    std::erase_if(m_lines, [&](const auto& entry) { return entry.second->last_used != m_frame_number; });
}

void TextRenderer::release_textures() { m_lines.clear(); }

void TextRenderer::draw_frame_outline(const RenderRequest& request)
{
    set_color(m_renderer, kWhite);
    if (request.frame_corners) {
        std::array<SDL_Point, 5> points {};
        for (std::size_t i = 0; i < 4; ++i)
            points[i] = SDL_Point { (*request.frame_corners)[i].x, (*request.frame_corners)[i].y };
        points[4] = points[0];
        bool drawn = true;
        // A 3 px wide closed polygon: the outline traced once per offset of a 3 x 3 pen.
        for (int dy = -1; dy <= 1 && drawn; ++dy) {
            for (int dx = -1; dx <= 1 && drawn; ++dx) {
                std::array<SDL_Point, 5> shifted = points;
                for (auto& point : shifted) {
                    point.x += dx;
                    point.y += dy;
                }
                drawn = SDL_RenderDrawLines(m_renderer, shifted.data(), static_cast<int>(shifted.size())) == 0;
            }
        }
        if (drawn)
            return;
        rendering_log()->debug("Cannot draw the frame polygon; drawing the frame rectangle");
    }
    const layout::Rect& frame = request.frame_rect;
    // Three one-pixel rings drawn inward: a 1080 × 144 frame gives rings of 1080 × 144, 1078 × 142
    // and 1076 × 140; rings that shrink to nothing are skipped.
    for (int inset = 0; inset < kFrameOutlineWidth; ++inset) {
        const SDL_Rect ring { frame.x + inset, frame.y + inset, frame.width - 2 * inset, frame.height - 2 * inset };
        if (ring.w > 0 && ring.h > 0)
            SDL_RenderDrawRect(m_renderer, &ring);
    }
}

layout::TextLayoutReport TextRenderer::render_text(const RenderRequest& request)
{
    // Raised first so that every line used in this frame carries the new stamp.
    ++m_frame_number;
    const bool stage = request.text_role == "stage";
    // Clamped after the stage scaling, so a stage size also stays within 1..2000.
    const int size = std::clamp(
        stage ? stage_font_size(request.font.effective_size, request.stage.font_scale) : request.font.effective_size, 1,
        2000);
    const Rgb fg = stage ? request.stage.fg : request.style.fg;
    const Rgb bg = stage ? request.stage.bg : request.style.bg;
    // Only stage directions can be italic.
    FontHandle& handle = font(request.font.family, size, stage && request.stage.italic);

    const layout::Rect area = layout::inset_rect(request.frame_rect, std::max(0, request.text_layout.text_margin_px));
    // The font's line skip times scale_y, at least 1 so lines always advance.
    const int line_height = std::max(1, static_cast<int>(TTF_FontLineSkip(handle.font) * request.font.scale_y));
    const int gap = std::max(0, request.text_layout.language_gap_px);
    const int spacing = std::max(0, request.text_layout.line_spacing_px);
    const layout::TextLayoutReport report = layout::layout_text_with_report(request.text, *handle.measure, area.width,
        area.height, request.text_layout.max_lines, line_height, gap, spacing, request.font.scale_x);

    set_color(m_renderer, bg);
    SDL_RenderClear(m_renderer);

    const int block_height = layout::text_block_height(report.lines, line_height, gap, spacing);
    // Floor division: a block taller than the area extends equally above and below it.
    const int slack = area.height - block_height;
    // Example: a 100 px area and a 107 px block give slack -7 and a start 4 px above the area (3
    // px overflow below); slack 7 gives 3 px above.
    int y = area.y + (slack >= 0 ? slack / 2 : -((-slack + 1) / 2));
    bool drew_text = false;
    for (std::size_t i = 0; i < report.lines.size(); ++i) {
        const auto& entry = report.lines[i];
        // An entry without a value is a gap: it adds the language gap instead of a line.
        if (!entry) {
            y += gap;
            continue;
        }
        if (CachedLine* line = line_texture(*entry, handle, request, fg); line && line->texture) {
            // Centres the text's own width in the area, then the composed offsets place the shadow
            // and outline around it.
            const int x = area.x + area.width / 2 - line->line_width / 2;
            const SDL_Rect target { x + line->left, y + line->top, line->width, line->height };
            SDL_RenderCopy(m_renderer, line->texture, nullptr, &target);
        }
        // Set even when a line had no texture or failed, so a frame of white space still counts as
        // text for eviction.
        drew_text = true;
        y += line_height;
        // Line spacing goes only between two consecutive lines, never next to a gap.
        if (i + 1 < report.lines.size() && report.lines[i + 1])
            y += spacing;
    }

    if (request.show_frame)
        draw_frame_outline(request);
    // Drawn after the text so the outline lies on top.
    SDL_RenderPresent(m_renderer);
    // A frame without text (blackout, an empty slide) keeps the lines, so the slide comes back without glyphs.
    if (drew_text)
        evict_stale_lines();
    return report;
}

} // namespace vormelle::projection
