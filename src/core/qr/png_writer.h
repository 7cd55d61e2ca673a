#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vormelle {

// An 8-bit greyscale PNG file of `width` × `height` pixels from row-major samples (0 black, 255 white): every row
// stored with filter byte 0, compressed with zlib at level 9.
std::string encode_greyscale_png(int width, int height, const std::vector<std::uint8_t>& pixels);

} // namespace vormelle
