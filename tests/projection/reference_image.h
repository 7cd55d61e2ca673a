#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// Reference pictures of the projection's look, stored as 8-bit RGB PNG files so a person can open them.
namespace vormelle::testing {

struct RgbImage {
    int width = 0;
    int height = 0;
    // Row-major, three bytes a pixel.
    std::vector<std::uint8_t> pixels;
};

// Writes rows with filter 0, compressed by zlib at level 9. Throws on a write error.
void write_rgb_png(const std::filesystem::path& path, const RgbImage& image);

// Reads an 8-bit RGB PNG without interlacing (any row filter); nothing when the file is missing or of another kind.
std::optional<RgbImage> read_rgb_png(const std::filesystem::path& path);

} // namespace vormelle::testing
