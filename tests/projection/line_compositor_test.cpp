/*
 * Checks compose_line against a floating-point reference that lays a shadow copy, eight outline
 * copies and then the fill over one another on a canvas big enough for every copy. The
 * parameterised test runs seven looks over one mask, requires each channel to match the reference
 * within 1, and requires the returned crop to contain every covered reference pixel. Two further
 * tests check crop offsets, size and pixel values for a single dot, and check that a blank mask
 * yields an empty picture.
 */
#include "projection/line_compositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vormelle::projection {
namespace {

    // The line as the earlier compositor made it, the definition of the look: every copy blended "over" the ones before
    // it in floating point, one copy after another, on a canvas that holds them all, then turned back into straight
    // alpha.
    struct ReferenceCanvas {
        int width = 0;
        int height = 0;
        // Canvas position of the mask's top-left corner, so canvas x minus origin gives mask x.
        int origin = 0;
        // Each colour channel holds colour already multiplied by alpha, which is why draw blends
        // colour and alpha with the same formula and pixel divides by a.
        std::vector<float> r, g, b, a;

        // Places the mask at (at_x, at_y) and blends every mask pixel over the canvas, even zero
        // coverage, which leaves the pixel unchanged; the caller must size the canvas so the whole
        // mask fits.
        void draw(const LineMask& mask, int at_x, int at_y, Rgb color)
        {
            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < mask.width; ++x) {
                    const float alpha = mask.coverage[static_cast<std::size_t>(y * mask.width + x)] / 255.0f;
                    // No bounds check: reference_line picks offsets between 0 and outline plus
                    // tail, which keeps every write inside.
                    const std::size_t i = static_cast<std::size_t>((y + at_y) * width + x + at_x);
                    r[i] = color.r / 255.0f * alpha + r[i] * (1.0f - alpha);
                    g[i] = color.g / 255.0f * alpha + g[i] * (1.0f - alpha);
                    b[i] = color.b / 255.0f * alpha + b[i] * (1.0f - alpha);
                    a[i] = alpha + a[i] * (1.0f - alpha);
                }
        }

        std::uint32_t pixel(int x, int y) const
        {
            const std::size_t i = static_cast<std::size_t>(y * width + x);
            // Fully transparent pixels compare as 0 whatever colour was accumulated, and the check
            // also keeps the division below from using a zero alpha.
            if (a[i] <= 0.0f)
                return 0;
            const auto byte = [](float value) {
                // Adding 0.5 before truncation rounds to nearest, and the clamp keeps float drift
                // past 1.0 from overflowing a byte.
                return static_cast<std::uint32_t>(std::clamp(value * 255.0f + 0.5f, 0.0f, 255.0f));
            };
            // Packs straight alpha ARGB with alpha in the top byte, the layout the test reads from
            // line.pixels.
            return (byte(a[i]) << 24) | (byte(r[i] / a[i]) << 16) | (byte(g[i] / a[i]) << 8) | byte(b[i] / a[i]);
        }
    };

    ReferenceCanvas reference_line(const LineMask& mask, const LineLook& look)
    {
        // Negative sizes are treated as zero, so the negative_sizes case must match plain text.
        const int outline = std::max(0, look.outline_px);
        const int shadow = std::max(0, look.shadow_px);
        const int tail = std::max(outline, shadow);
        ReferenceCanvas canvas;
        // Outline copies reach outline px to the left and top and outline px to the right and
        // bottom, while the shadow reaches shadow px right and down, so the far margin is the
        // larger of the two; with outline 3 and shadow 5 the canvas is the mask plus 8 each way.
        canvas.width = mask.width + outline + tail;
        canvas.height = mask.height + outline + tail;
        canvas.origin = outline;
        const std::size_t size = static_cast<std::size_t>(canvas.width * canvas.height);
        canvas.r.assign(size, 0.0f);
        canvas.g.assign(size, 0.0f);
        canvas.b.assign(size, 0.0f);
        canvas.a.assign(size, 0.0f);
        // The shadow goes first so the outline and fill cover it.
        if (shadow > 0)
            canvas.draw(mask, outline + shadow, outline + shadow, look.shadow_color);
        if (outline > 0) {
            const int directions[8][2] { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 }, { -1, -1 }, { -1, 1 }, { 1, -1 },
                { 1, 1 } };
            for (const auto& direction : directions)
                canvas.draw(
                    mask, outline + direction[0] * outline, outline + direction[1] * outline, look.outline_color);
        }
        // The fill is drawn last, so it sits on top of every copy.
        canvas.draw(mask, outline, outline, look.fill);
        return canvas;
    }

    // Glyph-like coverage: solid strokes with soft edges, a thin diagonal, an isolated dot and a blank margin.
    LineMask sample_mask()
    {
        LineMask mask { 90, 40, std::vector<std::uint8_t>(90 * 40, 0) };
        // Writes outside the mask are ignored, so the shapes below may run past the edges.
        const auto set = [&](int x, int y, int value) {
            if (x >= 0 && x < mask.width && y >= 0 && y < mask.height)
                mask.coverage[static_cast<std::size_t>(y * mask.width + x)] = static_cast<std::uint8_t>(value);
        };
        // A solid vertical stroke eight pixels wide with a light left edge and a heavier right
        // edge.
        for (int y = 6; y < 34; ++y) {
            for (int x = 10; x < 18; ++x)
                set(x, y, 255);
            set(9, y, 90);
            set(18, y, 170);
        }
        // A one-pixel diagonal flanked by partial coverage on both sides.
        for (int i = 0; i < 26; ++i) {
            set(30 + i, 8 + i, 255);
            set(31 + i, 8 + i, 128);
            set(29 + i, 8 + i, 40);
        }
        set(70, 20, 200);
        // A row of varied partial values to exercise rounding across many alphas.
        for (int x = 62; x < 80; ++x)
            set(x, 30, (x * 37) % 256);
        return mask;
    }

    struct LookCase {
        const char* name;
        LineLook look;
    };

    class LineCompositorTest : public ::testing::TestWithParam<LookCase> { };

    TEST_P(LineCompositorTest, EqualsLayerByLayerBlendingWithinRounding)
    {
        const LineMask mask = sample_mask();
        const LineLook& look = GetParam().look;
        const ReferenceCanvas expected = reference_line(mask, look);
        const ComposedLine line = compose_line(mask, look);
        ASSERT_FALSE(line.pixels.empty());

        int largest = 0;
        int outside_ink = 0;
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x) {
                const std::uint32_t want = expected.pixel(x, y);
                // line.left and line.top are in mask coordinates, so subtracting the canvas origin
                // maps a reference pixel into the cropped picture.
                const int px = x - expected.origin - line.left;
                const int py = y - expected.origin - line.top;
                const bool inside = px >= 0 && px < line.width && py >= 0 && py < line.height;
                if (!inside) {
                    // Any covered reference pixel outside the crop counts as ink lost to cropping.
                    outside_ink += want != 0 ? 1 : 0;
                    continue;
                }
                const std::uint32_t got = line.pixels[static_cast<std::size_t>(py * line.width + px)];
                // Colour is meaningless where nothing is covered.
                if ((want >> 24) == 0 && (got >> 24) == 0)
                    continue;
                // Compares all four bytes, alpha included, so a pixel covered in only one picture
                // still fails when its alpha differs by more than 1.
                for (int shift = 0; shift < 32; shift += 8)
                    largest = std::max(largest, std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)));
            }
        EXPECT_EQ(outside_ink, 0) << "the crop cut off covered pixels";
        EXPECT_LE(largest, 1);
    }

    // The last argument names each generated test after the case's name field.
    INSTANTIATE_TEST_SUITE_P(Looks, LineCompositorTest,
        ::testing::Values(LookCase { "text_only", LineLook { { 250, 240, 10 }, 0, kBlack, 0, kBlack } },
            LookCase { "outline_and_shadow", LineLook { kWhite, 3, { 20, 60, 200 }, 3, { 90, 90, 90 } } },
            LookCase { "outline_wider_than_shadow", LineLook { { 10, 10, 10 }, 6, { 255, 160, 0 }, 2, { 200, 0, 0 } } },
            LookCase { "shadow_wider_than_outline", LineLook { kWhite, 1, kBlack, 5, { 0, 0, 255 } } },
            LookCase { "shadow_only", LineLook { kWhite, 0, kBlack, 4, { 255, 0, 0 } } },
            LookCase { "outline_only", LineLook { kBlack, 2, kWhite, 0, kBlack } },
            LookCase { "negative_sizes_draw_no_copies", LineLook { kWhite, -3, kWhite, -2, kWhite } }),
        [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

    TEST(LineCompositor, CropsToTheCoveredPixels)
    {
        LineMask mask { 50, 30, std::vector<std::uint8_t>(50 * 30, 0) };
        mask.coverage[static_cast<std::size_t>(10 * 50 + 20)] = 255; // one dot at (20, 10)

        const ComposedLine plain = compose_line(mask, LineLook { kWhite, 0, kBlack, 0, kBlack });
        EXPECT_EQ(plain.left, 20);
        EXPECT_EQ(plain.top, 10);
        EXPECT_EQ(plain.width, 1);
        EXPECT_EQ(plain.height, 1);
        EXPECT_EQ(plain.pixels, std::vector<std::uint32_t> { 0xFFFFFFFFu });

        // Outline copies reach 3 px to every side; the shadow 5 px right and down.
        const ComposedLine framed = compose_line(mask, LineLook { kWhite, 3, kBlack, 5, { 255, 0, 0 } });
        // The crop starts 3 px up and left of the dot, for the outline, and ends 5 px past it, for
        // the shadow: 3 + 1 + 5 gives a width and height of 9.
        EXPECT_EQ(framed.left, 17);
        EXPECT_EQ(framed.top, 7);
        EXPECT_EQ(framed.width, 9);
        EXPECT_EQ(framed.height, 9);
        EXPECT_EQ(framed.pixels[static_cast<std::size_t>(3 * 9 + 3)],
            0xFFFFFFFFu); // the dot itself
        // Index 0 is mask pixel (17, 7), where only the copy shifted by (-3, -3) lands.
        EXPECT_EQ(framed.pixels[0], 0xFF000000u); // outline copy up and left
        // The last pixel is mask pixel (25, 17), which only the shadow, offset (5, 5), reaches.
        EXPECT_EQ(framed.pixels.back(), 0xFFFF0000u); // the shadow
        // Mask pixel (18, 8) lies inside the crop but under no copy, so it stays fully
        // transparent.
        EXPECT_EQ(framed.pixels[static_cast<std::size_t>(1 * 9 + 1)],
            0u); // between copies
    }

    TEST(LineCompositor, ABlankLineHasNoPicture)
    {
        const LineMask blank { 40, 20, std::vector<std::uint8_t>(40 * 20, 0) };
        // Even with outline and shadow sizes set, no coverage means nothing to crop to, so width
        // is 0 and there are no pixels.
        const ComposedLine line = compose_line(blank, LineLook { kWhite, 3, kBlack, 3, kBlack });
        EXPECT_TRUE(line.pixels.empty());
        EXPECT_EQ(line.width, 0);
    }

} // namespace
} // namespace vormelle::projection
