#include "projection/rendering.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"
#include "projection/font_lookup.h"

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
    constexpr int kMaxLineHeight = 4096;
    // Line textures kept across frames, in bytes; lines of the last two frames are always kept.
    constexpr std::size_t kLineCacheBudget = 48u * 1024u * 1024u;

    struct SurfaceDeleter {
        void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    };
    using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

    class TtfMeasure final : public layout::FontLike {
    public:
        explicit TtfMeasure(TTF_Font* font)
            : m_font(font)
        {
        }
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

    // Coverage (0-255) of a line rendered white, after scaling.
    struct Mask {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> alpha;
    };

    Mask mask_of(SDL_Surface* surface)
    {
        Mask mask { surface->w, surface->h,
            std::vector<std::uint8_t>(static_cast<std::size_t>(surface->w * surface->h)) };
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x)
                mask.alpha[static_cast<std::size_t>(y * surface->w + x)] = static_cast<std::uint8_t>(row[x] >> 24);
        }
        SDL_UnlockSurface(surface);
        return mask;
    }

    // Straight-alpha "over" compositing in premultiplied floats, layer by layer, as if each copy were drawn on
    // screen in turn; "over" is associative, so the composed line drawn over the background gives the same pixels.
    class Canvas {
    public:
        Canvas(int width, int height)
            : m_width(width)
            , m_height(height)
            , m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        {
        }

        void draw(const Mask& mask, int offset_x, int offset_y, Rgb color)
        {
            const float r = color.r / 255.0f;
            const float g = color.g / 255.0f;
            const float b = color.b / 255.0f;
            for (int y = 0; y < mask.height; ++y) {
                const std::uint8_t* coverage = mask.alpha.data() + static_cast<std::size_t>(y * mask.width);
                Pixel* row = m_pixels.data() + static_cast<std::size_t>((y + offset_y) * m_width + offset_x);
                for (int x = 0; x < mask.width; ++x) {
                    if (coverage[x] == 0)
                        continue;
                    const float a = coverage[x] / 255.0f;
                    const float keep = 1.0f - a;
                    Pixel& pixel = row[x];
                    pixel.r = r * a + pixel.r * keep;
                    pixel.g = g * a + pixel.g * keep;
                    pixel.b = b * a + pixel.b * keep;
                    pixel.a = a + pixel.a * keep;
                }
            }
        }

        Surface to_surface() const
        {
            Surface surface(SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_ARGB8888));
            if (!surface)
                return surface;
            SDL_LockSurface(surface.get());
            for (int y = 0; y < m_height; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(
                    static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
                for (int x = 0; x < m_width; ++x) {
                    const Pixel& pixel = m_pixels[static_cast<std::size_t>(y * m_width + x)];
                    if (pixel.a <= 0.0f) {
                        row[x] = 0;
                        continue;
                    }
                    const auto channel = [&](float premultiplied) {
                        return static_cast<std::uint32_t>(
                            std::clamp(premultiplied / pixel.a * 255.0f + 0.5f, 0.0f, 255.0f));
                    };
                    const auto alpha = static_cast<std::uint32_t>(std::clamp(pixel.a * 255.0f + 0.5f, 0.0f, 255.0f));
                    row[x] = (alpha << 24) | (channel(pixel.r) << 16) | (channel(pixel.g) << 8) | channel(pixel.b);
                }
            }
            SDL_UnlockSurface(surface.get());
            return surface;
        }

    private:
        struct Pixel {
            float r = 0, g = 0, b = 0, a = 0;
        };
        int m_width;
        int m_height;
        std::vector<Pixel> m_pixels;
    };

    // A line too wide for one texture keeps its middle code points.
    std::string fit_for_texture(const std::string& line, TTF_Font* font, double scale_x)
    {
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
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // Where the line's own top-left corner lies inside the texture (room for the outline on the left and top).
    int origin = 0;
    // Width of the line itself, after scaling: what centring uses.
    int line_width = 0;
    std::size_t bytes = 0;
    std::size_t last_used = 0;
    ~CachedLine()
    {
        if (texture)
            SDL_DestroyTexture(texture);
    }
};

int stage_font_size(int font_size, double stage_font_scale)
{
    return std::max(style_ranges::font_size.minimum, static_cast<int>(font_size * stage_font_scale));
}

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
    return request;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer)
    : m_renderer(renderer)
{
    if (TTF_Init() != 0)
        throw std::runtime_error(std::string("TrueType text unavailable: ") + TTF_GetError());
}

TextRenderer::~TextRenderer()
{
    m_lines.clear();
    m_fonts.clear();
    TTF_Quit();
}

TextRenderer::FontHandle& TextRenderer::font(const std::string& family, int size, bool italic)
{
    const std::string key = family + '\x1f' + std::to_string(size) + (italic ? "i" : "");
    if (auto found = m_fonts.find(key); found != m_fonts.end())
        return *found->second;
    auto file = m_font_files.find(family);
    if (file == m_font_files.end())
        file = m_font_files.emplace(family, resolve_font_file(family).file).first;
    auto handle = std::make_unique<FontHandle>();
    handle->key = key;
    handle->font = TTF_OpenFont(file->second.c_str(), size);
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
    const std::string key = font.key + '\x1f' + std::to_string(request.font.scale_x) + ','
        + std::to_string(request.font.scale_y) + ',' + to_hex_color(fg) + ',' + std::to_string(outline)
        + to_hex_color(request.style.outline_color) + ',' + std::to_string(shadow)
        + to_hex_color(request.style.shadow_color) + '\x1f' + text;
    if (auto found = m_lines.find(key); found != m_lines.end()) {
        found->second->last_used = m_frame_number;
        return found->second.get();
    }

    const std::string drawable = fit_for_texture(text, font.font, request.font.scale_x);
    if (drawable.empty())
        return nullptr;
    Surface rendered(TTF_RenderUTF8_Blended(font.font, drawable.c_str(), SDL_Color { 255, 255, 255, 255 }));
    if (!rendered) {
        rendering_log()->debug("Cannot render line: {}", TTF_GetError());
        return nullptr;
    }
    ++m_lines_rendered;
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
    const Mask mask = mask_of(rendered.get());

    Surface composed;
    if (outline == 0 && shadow == 0) {
        Canvas canvas(mask.width, mask.height);
        canvas.draw(mask, 0, 0, fg);
        composed = canvas.to_surface();
    } else {
        const int tail = std::max(outline, shadow);
        Canvas canvas(mask.width + outline + tail, mask.height + outline + tail);
        if (shadow > 0)
            canvas.draw(mask, outline + shadow, outline + shadow, request.style.shadow_color);
        if (outline > 0) {
            static constexpr int directions[8][2] { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 }, { -1, -1 }, { -1, 1 },
                { 1, -1 }, { 1, 1 } };
            for (const auto& direction : directions)
                canvas.draw(mask, outline + direction[0] * outline, outline + direction[1] * outline,
                    request.style.outline_color);
        }
        canvas.draw(mask, outline, outline, fg);
        composed = canvas.to_surface();
    }
    if (!composed)
        return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(m_renderer, composed.get());
    if (!texture) {
        rendering_log()->debug("Cannot make line texture: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    auto line = std::make_unique<CachedLine>();
    line->texture = texture;
    line->width = composed->w;
    line->height = composed->h;
    line->origin = outline;
    line->line_width = mask.width;
    line->bytes = static_cast<std::size_t>(composed->w) * static_cast<std::size_t>(composed->h) * 4u;
    line->last_used = m_frame_number;
    m_cached_bytes += line->bytes;
    return m_lines.emplace(key, std::move(line)).first->second.get();
}

void TextRenderer::evict_stale_lines()
{
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        const bool recent = it->second->last_used + 1 >= m_frame_number;
        if (!recent || (m_cached_bytes > kLineCacheBudget && it->second->last_used != m_frame_number)) {
            m_cached_bytes -= it->second->bytes;
            it = m_lines.erase(it);
        } else {
            ++it;
        }
    }
}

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
    for (int inset = 0; inset < kFrameOutlineWidth; ++inset) {
        const SDL_Rect ring { frame.x + inset, frame.y + inset, frame.width - 2 * inset, frame.height - 2 * inset };
        if (ring.w > 0 && ring.h > 0)
            SDL_RenderDrawRect(m_renderer, &ring);
    }
}

layout::TextLayoutReport TextRenderer::render_text(const RenderRequest& request)
{
    ++m_frame_number;
    const bool stage = request.text_role == "stage";
    const int size = std::clamp(
        stage ? stage_font_size(request.font.effective_size, request.stage.font_scale) : request.font.effective_size, 1,
        2000);
    const Rgb fg = stage ? request.stage.fg : request.style.fg;
    const Rgb bg = stage ? request.stage.bg : request.style.bg;
    FontHandle& handle = font(request.font.family, size, stage && request.stage.italic);

    const layout::Rect area = layout::inset_rect(request.frame_rect, std::max(0, request.text_layout.text_margin_px));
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
    int y = area.y + (slack >= 0 ? slack / 2 : -((-slack + 1) / 2));
    for (std::size_t i = 0; i < report.lines.size(); ++i) {
        const auto& entry = report.lines[i];
        if (!entry) {
            y += gap;
            continue;
        }
        if (CachedLine* line = line_texture(*entry, handle, request, fg)) {
            const int x = area.x + area.width / 2 - line->line_width / 2;
            const SDL_Rect target { x - line->origin, y - line->origin, line->width, line->height };
            SDL_RenderCopy(m_renderer, line->texture, nullptr, &target);
        }
        y += line_height;
        if (i + 1 < report.lines.size() && report.lines[i + 1])
            y += spacing;
    }

    if (request.show_frame)
        draw_frame_outline(request);
    SDL_RenderPresent(m_renderer);
    evict_stale_lines();
    return report;
}

} // namespace vormelle::projection
