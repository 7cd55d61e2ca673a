#include "projection/line_compositor.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vormelle::projection {

namespace {

    struct Offset {
        int x = 0;
        int y = 0;
    };

    constexpr std::array<Offset, 8> kOutlineDirections { { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 }, { -1, -1 },
        { -1, 1 }, { 1, -1 }, { 1, 1 } } };

    // Pixels looked at together when looking for ones that need no work: most of a line is either empty or inside
    // a stroke.
    constexpr int kRun = 16;
    // The part of a pixel that no outline copy covers, in units of 1/65535: a product of eight factors stays within
    // 1/8000 of a colour step of the exact one, and the compiler multiplies eight of them at once.
    using Uncovered = std::uint16_t;
    constexpr Uncovered kAllUncovered = 65535;
    constexpr float kInverse255 = 1.0f / 255.0f;
    constexpr float kInverse65535 = 1.0f / 65535.0f;

    struct InkBounds {
        int left = 0;
        int top = 0;
        int right = -1; // inclusive; right < left when the mask covers nothing
        int bottom = -1;
        bool empty() const { return right < left; }
    };

    InkBounds ink_bounds(const LineMask& mask)
    {
        InkBounds bounds { mask.width, mask.height, -1, -1 };
        for (int y = 0; y < mask.height; ++y) {
            const std::uint8_t* row = mask.coverage.data() + static_cast<std::size_t>(y) * mask.width;
            int first = 0;
            while (first < mask.width && row[first] == 0)
                ++first;
            if (first == mask.width)
                continue;
            int last = mask.width - 1;
            while (row[last] == 0)
                --last;
            bounds.left = std::min(bounds.left, first);
            bounds.right = std::max(bounds.right, last);
            bounds.top = std::min(bounds.top, y);
            bounds.bottom = std::max(bounds.bottom, y);
        }
        return bounds;
    }

    // kRun values read as 64-bit words, OR-ed or AND-ed together.
    template <typename T> std::uint64_t words_or(const T* values)
    {
        std::array<std::uint64_t, kRun * sizeof(T) / 8> words {};
        std::memcpy(words.data(), values, sizeof words);
        std::uint64_t result = 0;
        for (const std::uint64_t word : words)
            result |= word;
        return result;
    }

    template <typename T> std::uint64_t words_and(const T* values)
    {
        std::array<std::uint64_t, kRun * sizeof(T) / 8> words {};
        std::memcpy(words.data(), values, sizeof words);
        std::uint64_t result = ~std::uint64_t { 0 };
        for (const std::uint64_t word : words)
            result &= word;
        return result;
    }

    // uncovered × (1 − coverage / 255), with coverage / 255 taken as coverage × 257 / 65536 and the product rounded
    // down: the 16-bit high-half multiply that the compiler does eight at a time. No coverage leaves a pixel as it
    // is; full coverage leaves 1/65535 of it, far below what a colour step shows.
    void cover_row(Uncovered* __restrict uncovered, const std::uint8_t* __restrict coverage, int count)
    {
        for (int x = 0; x < count; ++x) {
            const std::uint32_t part = std::uint32_t { coverage[x] } * 257u;
            uncovered[x] = static_cast<Uncovered>(uncovered[x] - ((std::uint32_t { uncovered[x] } * part) >> 16));
        }
    }

    // A value of 0-255 rounded to the nearest byte.
    std::uint32_t byte(float value)
    {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::min(std::max(value + 0.5f, 0.0f), 255.0f)));
    }

    // Colours of the three layers in 0-1.
    struct LayerColours {
        float fill_r, fill_g, fill_b;
        float outline_r, outline_g, outline_b;
        float shadow_r, shadow_g, shadow_b;
    };

    // Branch-free so that the compiler blends several pixels at once. A pixel nothing covers ends with alpha 0 and
    // colour 0, as the canvas it stands for held before any copy.
    void blend_pixels(const std::uint8_t* __restrict text, const std::uint8_t* __restrict shade,
        const Uncovered* __restrict uncovered, std::uint32_t* __restrict out, int count, const LayerColours& c)
    {
        for (int x = 0; x < count; ++x) {
            const float keep = static_cast<float>(uncovered[x]) * kInverse65535;
            const float shadow_alpha = static_cast<float>(shade[x]) * kInverse255;
            const float text_alpha = static_cast<float>(text[x]) * kInverse255;
            // Premultiplied colour and alpha after each layer, as the layers would leave them on screen.
            const float under_alpha = (1.0f - keep) + shadow_alpha * keep;
            const float under_r = c.outline_r * (1.0f - keep) + c.shadow_r * shadow_alpha * keep;
            const float under_g = c.outline_g * (1.0f - keep) + c.shadow_g * shadow_alpha * keep;
            const float under_b = c.outline_b * (1.0f - keep) + c.shadow_b * shadow_alpha * keep;
            const float alpha = text_alpha + under_alpha * (1.0f - text_alpha);
            // An uncovered pixel has nothing to divide: any finite scale keeps its colour 0.
            const float scale = 255.0f / std::max(alpha, kInverse255 * kInverse255);
            const float r = c.fill_r * text_alpha + under_r * (1.0f - text_alpha);
            const float g = c.fill_g * text_alpha + under_g * (1.0f - text_alpha);
            const float b = c.fill_b * text_alpha + under_b * (1.0f - text_alpha);
            out[x] = (byte(alpha * 255.0f) << 24) | (byte(r * scale) << 16) | (byte(g * scale) << 8) | byte(b * scale);
        }
    }

    // One row of the picture; runs that nothing covers, or that the text covers fully, are filled without blending.
    void compose_row(const std::uint8_t* text, const std::uint8_t* shade, const Uncovered* uncovered,
        std::uint32_t* out, int width, const LayerColours& colours, std::uint32_t fill_opaque)
    {
        int x = 0;
        for (; x + kRun <= width; x += kRun) {
            if ((words_or(text + x) | words_or(shade + x)) == 0 && words_and(uncovered + x) == ~std::uint64_t { 0 })
                std::fill_n(out + x, kRun, 0u);
            else if (words_and(text + x) == ~std::uint64_t { 0 })
                std::fill_n(out + x, kRun, fill_opaque);
            else
                blend_pixels(text + x, shade + x, uncovered + x, out + x, kRun, colours);
        }
        blend_pixels(text + x, shade + x, uncovered + x, out + x, width - x, colours);
    }

} // namespace

ComposedLine compose_line(const LineMask& mask, const LineLook& look)
{
    ComposedLine line;
    const InkBounds ink = ink_bounds(mask);
    if (ink.empty())
        return line;
    const std::uint32_t fill_rgb
        = (std::uint32_t { look.fill.r } << 16) | (std::uint32_t { look.fill.g } << 8) | look.fill.b;

    const int outline = std::max(0, look.outline_px);
    const int shadow = std::max(0, look.shadow_px);
    if (outline == 0 && shadow == 0) {
        // The text alone: its coverage is the alpha, its colour the fill.
        line.left = ink.left;
        line.top = ink.top;
        line.width = ink.right - ink.left + 1;
        line.height = ink.bottom - ink.top + 1;
        line.pixels.resize(static_cast<std::size_t>(line.width) * line.height);
        for (int y = 0; y < line.height; ++y) {
            const std::uint8_t* row = mask.coverage.data() + static_cast<std::size_t>(y + ink.top) * mask.width;
            std::uint32_t* out = line.pixels.data() + static_cast<std::size_t>(y) * line.width;
            for (int x = 0; x < line.width; ++x) {
                const std::uint8_t coverage = row[x + ink.left];
                out[x] = coverage == 0 ? 0 : (std::uint32_t { coverage } << 24) | fill_rgb;
            }
        }
        return line;
    }

    // Canvas coordinates: the line's own top-left corner at (outline, outline), room for the outline before the
    // line and for the outline or the shadow after it.
    const int tail = std::max(outline, shadow);
    const int canvas_width = mask.width + outline + tail;
    const int canvas_height = mask.height + outline + tail;
    const Offset text_at { outline, outline };
    const Offset shadow_at { outline + shadow, outline + shadow };

    InkBounds covered { ink.left + text_at.x, ink.top + text_at.y, ink.right + text_at.x, ink.bottom + text_at.y };
    const auto extend = [&](Offset at) {
        covered.left = std::min(covered.left, ink.left + at.x);
        covered.top = std::min(covered.top, ink.top + at.y);
        covered.right = std::max(covered.right, ink.right + at.x);
        covered.bottom = std::max(covered.bottom, ink.bottom + at.y);
    };
    if (shadow > 0)
        extend(shadow_at);

    std::vector<Uncovered> uncovered(static_cast<std::size_t>(canvas_width) * canvas_height, kAllUncovered);
    if (outline > 0) {
        for (const Offset direction : kOutlineDirections) {
            const Offset at { text_at.x + direction.x * outline, text_at.y + direction.y * outline };
            extend(at);
            for (int y = ink.top; y <= ink.bottom; ++y) {
                const std::uint8_t* row = mask.coverage.data() + static_cast<std::size_t>(y) * mask.width;
                Uncovered* target = uncovered.data() + static_cast<std::size_t>(y + at.y) * canvas_width + at.x;
                cover_row(target + ink.left, row + ink.left, ink.right + 1 - ink.left);
            }
        }
    }

    const auto unit = [](std::uint8_t component) { return static_cast<float>(component) / 255.0f; };
    const LayerColours colours { unit(look.fill.r), unit(look.fill.g), unit(look.fill.b), unit(look.outline_color.r),
        unit(look.outline_color.g), unit(look.outline_color.b), unit(look.shadow_color.r), unit(look.shadow_color.g),
        unit(look.shadow_color.b) };
    const std::uint32_t fill_opaque = 0xFF000000u | fill_rgb;

    line.left = covered.left - text_at.x;
    line.top = covered.top - text_at.y;
    line.width = covered.right - covered.left + 1;
    line.height = covered.bottom - covered.top + 1;
    line.pixels.resize(static_cast<std::size_t>(line.width) * line.height);
    const int width = line.width;
    // One row of the text copy and one of the shadow copy at a time, in the picture's columns.
    std::vector<std::uint8_t> text_row(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> shade_row(static_cast<std::size_t>(width));
    const auto copy_row = [&](Offset at, int canvas_y, std::vector<std::uint8_t>& into) {
        std::fill(into.begin(), into.end(), std::uint8_t { 0 });
        const int mask_y = canvas_y - at.y;
        if (mask_y < 0 || mask_y >= mask.height)
            return;
        const int first = std::max(0, at.x - covered.left);
        const int last = std::min(width, at.x + mask.width - covered.left);
        if (first < last)
            std::copy_n(
                mask.coverage.data() + static_cast<std::size_t>(mask_y) * mask.width + (covered.left + first - at.x),
                last - first, into.data() + first);
    };
    for (int y = 0; y < line.height; ++y) {
        const int canvas_y = y + covered.top;
        copy_row(text_at, canvas_y, text_row);
        if (shadow > 0)
            copy_row(shadow_at, canvas_y, shade_row);
        compose_row(text_row.data(), shade_row.data(),
            uncovered.data() + static_cast<std::size_t>(canvas_y) * canvas_width + covered.left,
            line.pixels.data() + static_cast<std::size_t>(y) * width, width, colours, fill_opaque);
    }
    return line;
}

} // namespace vormelle::projection
