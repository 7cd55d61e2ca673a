/*
 * Checks the software renderer through pixel probes on the canvas surface and through the
 * TextLayoutReport it returns. It covers a centred line, the colours and extents of outline,
 * shadow and frame, the stage style, the reuse and release of cached line textures, and reports
 * for text that does not fit. Each test builds a request from plain, changes a few fields, calls
 * m_text->render_text and inspects the result. Pure red text, green outline and blue shadow let
 * bounds isolate each part of the drawing.
 */
#include "projection/rendering.h"
#include "projection/software_canvas.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace vormelle::projection {
namespace {

    class RenderingTest : public SoftwareCanvas<> {
    protected:
        // Assumes 32-bit pixels with red in bits 16–23; there is no bounds check, so x and y must
        // lie on the surface.
        Rgb pixel(int x, int y) const
        {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(m_surface->pixels) + y * m_surface->pitch);
            const std::uint32_t value = row[x];
            return Rgb { static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value) };
        }

        int count(Rgb color, layout::Rect area) const
        {
            int found = 0;
            // The area is clamped to the surface, so an oversized rect simply counts every pixel.
            for (int y = std::max(0, area.y); y < std::min(m_surface->h, area.y + area.height); ++y)
                for (int x = std::max(0, area.x); x < std::min(m_surface->w, area.x + area.width); ++x)
                    found += pixel(x, y) == color ? 1 : 0;
            return found;
        }

        // Bounding box of the pixels of one colour.
        layout::Rect bounds(Rgb color) const
        {
            int left = m_surface->w, top = m_surface->h, right = -1, bottom = -1;
            for (int y = 0; y < m_surface->h; ++y)
                for (int x = 0; x < m_surface->w; ++x)
                    if (pixel(x, y) == color) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            // Returns an empty Rect when the colour never occurs; otherwise inclusive extremes
            // become sizes, e.g. x from 10 to 19 gives width 10.
            return right < 0 ? layout::Rect {} : layout::Rect { left, top, right - left + 1, bottom - top + 1 };
        }

        // Outline and shadow are off, so only text and background colours appear; several
        // expectations below rely on the frame at (20,100) sized 600×160.
        static RenderRequest plain(std::string text)
        {
            RenderRequest request;
            request.text = std::move(text);
            request.font.family = "DejaVu Sans";
            request.frame_rect = { 20, 100, 600, 160 };
            request.show_frame = false;
            request.style.outline_px = 0;
            request.style.shadow_px = 0;
            request.style.bg = { 10, 20, 30 };
            return request;
        }
    };

    constexpr Rgb kRed { 255, 0, 0 };
    constexpr Rgb kGreen { 0, 255, 0 };
    constexpr Rgb kBlue { 0, 0, 255 };

    TEST_F(RenderingTest, EmptyTextFillsTheBackgroundOnly)
    {
        const layout::TextLayoutReport report = m_text->render_text(plain(""));
        EXPECT_FALSE(report.has_warning());
        // The surface is 640×360 here, and every pixel must keep the background colour.
        EXPECT_EQ(count(Rgb { 10, 20, 30 }, { 0, 0, 640, 360 }), 640 * 360);
        EXPECT_EQ(m_text->lines_rendered(), 0u);
    }

    TEST_F(RenderingTest, ALineIsCentredInTheFrame)
    {
        RenderRequest request = plain("HHHH");
        request.style.fg = kRed;
        m_text->render_text(request);
        const layout::Rect ink = bounds(kRed);
        ASSERT_GT(ink.width, 0);
        const int centre_x = ink.x + ink.width / 2;
        const int centre_y = ink.y + ink.height / 2;
        // The ink centre must match the frame centre (320, 180), with a wider tolerance vertically
        // than horizontally.
        EXPECT_NEAR(centre_x, 20 + 600 / 2, 3);
        EXPECT_NEAR(centre_y, 100 + 160 / 2, 8);
    }

    TEST_F(RenderingTest, OutlineRingAndShadowOffsetTakeTheirColours)
    {
        RenderRequest request = plain("I");
        // A large glyph makes ring and text extents far bigger than the 1 px tolerance.
        request.font.effective_size = 80;
        request.style.fg = kRed;
        request.style.outline_px = 3;
        request.style.outline_color = kGreen;
        m_text->render_text(request);
        const layout::Rect text = bounds(kRed);
        const layout::Rect ring = bounds(kGreen);
        ASSERT_GT(text.width, 0);
        // The ring reaches 3 px beyond the text on every side.
        EXPECT_NEAR(ring.x, text.x - 3, 1);
        EXPECT_NEAR(ring.x + ring.width, text.x + text.width + 3, 1);
        EXPECT_NEAR(ring.y, text.y - 3, 1);

        // Second pass with only a shadow, which must extend 5 px right and down of the text. No
        // green from the previous frame may remain.
        request.style.outline_px = 0;
        request.style.shadow_px = 5;
        request.style.shadow_color = kBlue;
        m_text->render_text(request);
        const layout::Rect shadow = bounds(kBlue);
        const layout::Rect upright = bounds(kRed);
        EXPECT_NEAR(shadow.x + shadow.width, upright.x + upright.width + 5, 1);
        EXPECT_NEAR(shadow.y + shadow.height, upright.y + upright.height + 5, 1);
        EXPECT_EQ(count(kGreen, { 0, 0, 640, 360 }), 0);
    }

    TEST_F(RenderingTest, StageStyleFillsTheWholeWindowAndShrinksTheText)
    {
        RenderRequest request = plain("HHHH");
        request.style.fg = kRed;
        request.font.effective_size = 60;
        m_text->render_text(request);
        const layout::Rect normal = bounds(kRed);

        // With the stage role, stage.bg must fill the whole window rather than just the frame, and
        // the font_scale of 0.5 must halve the ink height.
        request.text_role = "stage";
        request.stage.fg = kGreen;
        request.stage.bg = Rgb { 40, 40, 40 };
        request.stage.font_scale = 0.5;
        request.stage.italic = false;
        m_text->render_text(request);
        EXPECT_EQ(pixel(0, 0), (Rgb { 40, 40, 40 }));
        EXPECT_EQ(pixel(639, 359), (Rgb { 40, 40, 40 }));
        EXPECT_EQ(count(kRed, { 0, 0, 640, 360 }), 0);
        const layout::Rect stage = bounds(kGreen);
        EXPECT_NEAR(stage.height * 2, normal.height, 3);
        // 40×0.72 = 28.8 is expected as 28 and 10×0.3 = 3 as 8, so the result rounds down and is
        // raised to 8 for small products.
        EXPECT_EQ(stage_font_size(40, 0.72), 28);
        EXPECT_EQ(stage_font_size(10, 0.3), 8);
    }

    TEST_F(RenderingTest, FrameOutlineIsAWhiteThreePixelRectangle)
    {
        RenderRequest request = plain("");
        request.show_frame = true;
        m_text->render_text(request);
        // The border lies inside frame_rect and is three pixels thick: x 20 to 22 are white at y
        // 180 and x 23 is background.
        EXPECT_EQ(bounds(kWhite), (layout::Rect { 20, 100, 600, 160 }));
        for (int inset = 0; inset < 3; ++inset)
            EXPECT_EQ(pixel(20 + inset, 180), kWhite);
        EXPECT_EQ(pixel(23, 180), (Rgb { 10, 20, 30 }));

        // frame_corners overrides frame_rect: the top edge passes through (175,50), midway between
        // the corners' x, and nothing is drawn at x 20 any more.
        request.frame_corners = FrameCorners { Point { 50, 50 }, { 300, 50 }, { 300, 200 }, { 50, 200 } };
        m_text->render_text(request);
        EXPECT_EQ(pixel(175, 50), kWhite);
        EXPECT_EQ(pixel(20, 180), (Rgb { 10, 20, 30 }));
    }

    TEST_F(RenderingTest, UnchangedTextIsNotRenderedAgain)
    {
        RenderRequest request = plain("Bonjour\n\nHello");
        request.style.outline_px = 3;
        request.style.shadow_px = 3;
        m_text->render_text(request);
        // The empty line between Bonjour and Hello renders nothing, so only two lines count.
        EXPECT_EQ(m_text->lines_rendered(), 2u);
        m_text->render_text(request);
        // An identical request is served from the cache, so the counter does not move.
        EXPECT_EQ(m_text->lines_rendered(), 2u);
        request.style.fg = kRed;
        m_text->render_text(request);
        // A colour change invalidates both cached lines, so both are rendered again.
        EXPECT_EQ(m_text->lines_rendered(), 4u);
    }

    TEST_F(RenderingTest, ASlideKeepsItsLineTexturesUntilOtherTextIsDrawn)
    {
        RenderRequest slide = plain("First slide\n\nPremier");
        slide.style.outline_px = 3;
        slide.style.shadow_px = 3;
        slide.style.outline_color = kGreen;
        m_text->render_text(slide);
        EXPECT_EQ(m_text->lines_rendered(), 2u);
        EXPECT_EQ(m_text->cached_lines(), 2u);
        const layout::Rect drawn = bounds(kGreen);

        // A blackout draws no text and keeps the slide's lines for when it is lifted.
        m_text->render_text(plain(""));
        // Empty text renders nothing and leaves the cache untouched.
        EXPECT_EQ(m_text->cached_lines(), 2u);
        m_text->render_text(slide);
        EXPECT_EQ(m_text->lines_rendered(), 2u);
        EXPECT_EQ(bounds(kGreen), drawn);

        // Another slide frees the lines it does not show.
        RenderRequest next = slide;
        next.text = "Second slide";
        m_text->render_text(next);
        // Only the new line is rendered (3 in total), and the cache keeps just that line.
        EXPECT_EQ(m_text->lines_rendered(), 3u);
        EXPECT_EQ(m_text->cached_lines(), 1u);

        // A renderer that lost its textures gets every line rendered anew, drawn as before.
        m_text->render_text(slide);
        // Rendering slide here renders its two lines again, raising the counter to 5 before the
        // release.
        const layout::Rect before = bounds(kGreen);
        m_text->release_textures();
        EXPECT_EQ(m_text->cached_lines(), 0u);
        m_text->render_text(slide);
        // 5 plus the two lines rendered after release_textures emptied the cache.
        EXPECT_EQ(m_text->lines_rendered(), 7u);
        EXPECT_EQ(bounds(kGreen), before);
    }

    TEST_F(RenderingTest, ReportsWhatDoesNotFit)
    {
        RenderRequest request = plain("one two three four five six seven eight nine ten eleven twelve thirteen");
        request.font.effective_size = 60;
        request.text_layout.max_lines = 1;
        const layout::TextLayoutReport report = m_text->render_text(request);
        EXPECT_EQ(report.lines.size(), 1u);
        EXPECT_GT(report.hidden_line_count, 0);
        // 560 is 40 less than the frame's width of 600.
        EXPECT_EQ(report.available_width, 560);
    }

    TEST_F(RenderingTest, DoubledVerticalScaleDoublesTheLineAdvance)
    {
        RenderRequest request = plain("A\nB");
        request.font.effective_size = 40;
        request.text_layout.max_lines = 2;
        const layout::TextLayoutReport single = m_text->render_text(request);
        request.font.scale_y = 2.0;
        const layout::TextLayoutReport doubled = m_text->render_text(request);
        // The test requires exactly double, with no tolerance.
        EXPECT_EQ(doubled.text_height, 2 * single.text_height);
    }

    TEST_F(RenderingTest, HostileTextDoesNotFail)
    {
        // A 20000-character word plus bytes 0xFF 0xFE, which never occur in valid UTF-8, at
        // extreme size and scale. The test passes if render_text returns and reports horizontal
        // overflow.
        RenderRequest request = plain(std::string(20000, 'W') + " \xff\xfe x");
        request.font.effective_size = 300;
        request.font.scale_x = 5.0;
        request.font.scale_y = 5.0;
        const layout::TextLayoutReport report = m_text->render_text(request);
        EXPECT_TRUE(report.horizontal_overflow);
    }

} // namespace
} // namespace vormelle::projection
