// The projection's look, pixel by pixel: each scene is drawn by the software renderer and compared with a reference
// picture in tests/fixtures/projection. The references were drawn by the earlier compositor, which blended shadow,
// outline copies and text in floating point; the pictures may differ from them by rounding only.
//
// After a deliberate change of the look, VORMELLE_UPDATE_REFERENCES=1 writes the pictures anew instead of comparing.

#include "projection/reference_image.h"
#include "projection/rendering.h"
#include "projection/software_canvas.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

namespace vormelle::projection {
namespace {

    // Largest difference of one colour channel that rounding may cause, and the mean difference over all channels
    // of a picture that rounding stays under.
    constexpr int kLookChannelTolerance = 2;
    // Together with kLookChannelTolerance this bounds the drift. On a 640×360 picture of 691200
    // channels, a mean under 0.05 allows a total difference of at most 34560.
    constexpr double kLookMeanTolerance = 0.05;

    // One parameter of the suite: name labels the test instance and selects the reference file
    // name.png.
    struct LookScene {
        const char* name;
        RenderRequest request;
    };

    // Shared starting point of every scene: white text on dark blue in a 600×300 frame at (20,40),
    // with a 3 px outline and a 3 px shadow. Each scene overrides only what it exercises.
    RenderRequest look_request(std::string text, int size)
    {
        RenderRequest request;
        request.text = std::move(text);
        request.font.family = "DejaVu Sans";
        request.font.effective_size = size;
        request.frame_rect = { 20, 40, 600, 300 };
        request.show_frame = false;
        request.style.fg = kWhite;
        request.style.bg = { 24, 28, 64 };
        request.style.outline_px = 3;
        request.style.outline_color = { 20, 60, 200 };
        request.style.shadow_px = 3;
        request.style.shadow_color = { 90, 90, 90 };
        return request;
    }

    // A scene added here needs its reference picture written with VORMELLE_UPDATE_REFERENCES
    // before its comparison can pass.
    std::vector<LookScene> look_scenes()
    {
        std::vector<LookScene> scenes;
        {
            RenderRequest request = look_request(
                "The curtain rises slowly\non an empty stage\n\nLe rideau se lève lentement\nsur une scène vide", 34);
            // The only scene with the frame shown; its text also contains an empty line between
            // the two paragraphs.
            request.show_frame = true;
            scenes.push_back({ "several_lines", request });
        }
        {
            RenderRequest request = look_request("Outline, no shadow", 56);
            request.style.fg = { 10, 10, 10 };
            request.style.bg = { 0, 90, 40 };
            request.style.outline_px = 4;
            request.style.outline_color = { 255, 160, 0 };
            // With shadow_px 0 only the outline surrounds the text.
            request.style.shadow_px = 0;
            scenes.push_back({ "outline_only", request });
        }
        {
            RenderRequest request = look_request("Shadow, no outline", 56);
            request.style.outline_px = 0;
            request.style.shadow_px = 5;
            request.style.shadow_color = { 200, 0, 0 };
            scenes.push_back({ "shadow_only", request });
        }
        {
            RenderRequest request = look_request("Plain text\nno outline, no shadow", 48);
            request.style.fg = { 255, 230, 0 };
            request.style.bg = kBlack;
            request.style.outline_px = 0;
            request.style.shadow_px = 0;
            scenes.push_back({ "plain", request });
        }
        {
            // Exercises accented Latin, Polish, Greek and Cyrillic letters beyond ASCII.
            RenderRequest request = look_request("Çà et là, déjà vu à Ærøskøbing\nŻółć, Ελληνικά, Кириллица", 36);
            request.style.fg = { 250, 250, 210 };
            request.style.outline_color = { 120, 0, 90 };
            request.style.shadow_color = { 0, 0, 0 };
            scenes.push_back({ "accents", request });
        }
        {
            RenderRequest request = look_request("(She crosses to the window)", 60);
            // The stage role makes the request's stage colours, font_scale and italic flag apply
            // instead of the normal style colours.
            request.text_role = "stage";
            request.stage.fg = { 230, 200, 120 };
            request.stage.bg = { 50, 20, 20 };
            request.stage.font_scale = 0.72;
            request.stage.italic = true;
            request.style.outline_px = 2;
            request.style.shadow_px = 2;
            scenes.push_back({ "stage", request });
        }
        {
            RenderRequest request = look_request("Stretched wide\nand squeezed", 44);
            // Unequal horizontal and vertical scale factors distort the glyphs.
            request.font.scale_x = 1.4;
            request.font.scale_y = 0.8;
            request.style.outline_px = 2;
            request.style.shadow_px = 4;
            scenes.push_back({ "stretched", request });
        }
        {
            RenderRequest request = look_request("Wide outline", 64);
            request.style.outline_px = 10;
            request.style.outline_color = { 0, 200, 200 };
            request.style.shadow_px = 2;
            request.style.shadow_color = { 255, 0, 255 };
            scenes.push_back({ "wide_outline", request });
        }
        return scenes;
    }

    // SoftwareCanvas supplies m_surface and m_text for each scene.
    class LookTest : public SoftwareCanvas<::testing::TestWithParam<LookScene>> {
    protected:
        // Packs the surface into RgbImage's tight RGB layout. Each pixel is read as a 32-bit word
        // with red in bits 16–23, green in 8–15 and blue in 0–7, and rows are stepped by pitch,
        // which may exceed width*4.
        testing::RgbImage picture() const
        {
            testing::RgbImage image { m_surface->w, m_surface->h, {} };
            image.pixels.reserve(static_cast<std::size_t>(m_surface->w * m_surface->h * 3));
            for (int y = 0; y < m_surface->h; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(m_surface->pixels) + y * m_surface->pitch);
                for (int x = 0; x < m_surface->w; ++x) {
                    image.pixels.push_back(static_cast<std::uint8_t>(row[x] >> 16));
                    image.pixels.push_back(static_cast<std::uint8_t>(row[x] >> 8));
                    image.pixels.push_back(static_cast<std::uint8_t>(row[x]));
                }
            }
            return image;
        }
    };

    TEST_P(LookTest, MatchesTheReferencePicture)
    {
        const LookScene& scene = GetParam();
        m_text->render_text(scene.request);
        // Drawn twice: the second frame comes from the cached line textures and must look the same.
        m_text->render_text(scene.request);
        const testing::RgbImage drawn = picture();
        const std::filesystem::path reference
            = std::filesystem::path(VORMELLE_TEST_FIXTURES) / "projection" / (std::string(scene.name) + ".png");
        // Merely setting the variable selects update mode: the picture is written, and GTEST_SKIP
        // leaves the test so nothing is compared.
        if (std::getenv("VORMELLE_UPDATE_REFERENCES")) {
            testing::write_rgb_png(reference, drawn);
            GTEST_SKIP() << "wrote " << reference;
        }
        const std::optional<testing::RgbImage> expected = testing::read_rgb_png(reference);
        // These assertions stop the test on a missing reference or a size mismatch, which
        // guarantees both pixel vectors have the same length before the loop indexes them.
        ASSERT_TRUE(expected) << "no reference picture " << reference;
        ASSERT_EQ(expected->width, drawn.width);
        ASSERT_EQ(expected->height, drawn.height);

        int largest = 0;
        long total = 0;
        long differing = 0;
        // Compares channel by channel, so differing counts channels rather than pixels.
        for (std::size_t i = 0; i < drawn.pixels.size(); ++i) {
            const int difference = std::abs(int(drawn.pixels[i]) - int(expected->pixels[i]));
            largest = std::max(largest, difference);
            total += difference;
            differing += difference > 0 ? 1 : 0;
        }
        const double mean = static_cast<double>(total) / static_cast<double>(drawn.pixels.size());
        // Recorded in the test output and printed, so a rounding drift is visible even when the
        // test passes.
        RecordProperty("max_channel_difference", largest);
        RecordProperty("differing_channels", static_cast<int>(differing));
        std::cout << scene.name << ": max channel difference " << largest << ", mean " << mean << ", " << differing
                  << " of " << drawn.pixels.size() << " channels differ\n";
        EXPECT_LE(largest, kLookChannelTolerance);
        EXPECT_LE(mean, kLookMeanTolerance);
    }

    // The scene name becomes the test-name suffix, so names must stay unique and use only letters,
    // digits and underscores.
    INSTANTIATE_TEST_SUITE_P(Scenes, LookTest, ::testing::ValuesIn(look_scenes()),
        [](const ::testing::TestParamInfo<LookScene>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vormelle::projection
