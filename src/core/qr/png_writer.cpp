/*
 * Builds a complete greyscale PNG file in memory. `encode_greyscale_png` lays the samples out as
 * scanlines, deflates them with zlib and wraps the header, the data and the end marker as chunks
 * through `append_chunk`. `append_chunk` writes its length and checksum with `append_be32`.
 */
#include "core/qr/png_writer.h"

#include <stdexcept>

#include <zlib.h>

namespace vormelle {

namespace {

    void append_be32(std::string& out, std::uint32_t value)
    {
        // The most significant byte goes first, so 300 is written as 00 00 01 2C.
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }

    // Exactly four characters of `type` are read. The CRC covers the type and the data but not the
    // length, which is why the type is joined to the data before the checksum is taken.
    void append_chunk(std::string& out, const char* type, const std::string& data)
    {
        append_be32(out, static_cast<std::uint32_t>(data.size()));
        const std::string typed = std::string(type, 4) + data;
        out += typed;
        const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
        append_be32(out, static_cast<std::uint32_t>(crc));
    }

} // namespace

std::string encode_greyscale_png(int width, int height, const std::vector<std::uint8_t>& pixels)
{
    // The pixel count must equal width × height. The product is computed in `size_t`, so large
    // dimensions cannot overflow int.
    if (width <= 0 || height <= 0
        || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("PNG size does not match its pixels");

    std::string raw;
    // Each row takes one filter byte plus `width` sample bytes.
    raw.reserve(static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) + 1));
    for (int row = 0; row < height; ++row) {
        // Filter byte 0 means that the row's samples follow unchanged.
        raw.push_back('\0');
        const auto* start = pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        raw.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(width));
    }
    // `compressBound` gives the worst-case size. `compress2` writes the actual length back into
    // `compressed_size`, and the buffer is then shrunk to that length.
    uLongf compressed_size = compressBound(static_cast<uLong>(raw.size()));
    std::string compressed(compressed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressed_size,
            reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9)
        != Z_OK)
        throw std::runtime_error("PNG compression failed");
    compressed.resize(compressed_size);

    std::string header;
    append_be32(header, static_cast<std::uint32_t>(width));
    append_be32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x00\x00\x00\x00", 5); // bit depth 8, greyscale, deflate, no filter, no interlace

    std::string png("\x89PNG\r\n\x1a\n", 8);
    append_chunk(png, "IHDR", header);
    append_chunk(png, "IDAT", compressed);
    // The end chunk has no data: a zero length, the type and the CRC of the type alone.
    append_chunk(png, "IEND", {});
    return png;
}

} // namespace vormelle
