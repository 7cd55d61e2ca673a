/*
 * Writes and reads the 8-bit RGB PNG pictures used as rendering references, with zlib doing the
 * deflate work. write_rgb_png prefixes each row with filter byte 0 and compresses all rows in one
 * pass. It wraps the result in an IHDR chunk, a single IDAT chunk and an IEND chunk, each closed
 * by a CRC-32 over its type and data. read_rgb_png walks the chunks, accepts only the IHDR form
 * the writer produces and joins every IDAT payload. It inflates them into exactly height rows of
 * one filter byte plus width*3 bytes, then undoes each row's filter; any mismatch yields nullopt
 * instead of an exception.
 */
#include "projection/reference_image.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <zlib.h>

namespace vormelle::testing {

namespace {

    // The literal's implicit terminator makes this array nine bytes, so every use copies exactly
    // 8.
    constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

    // Most significant byte first, as PNG stores every length, size and CRC.
    void append_be32(std::string& out, std::uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }

    // Inverse of append_be32; the caller must ensure four bytes exist at at. For example, bytes 00
    // 00 02 80 give 640.
    std::uint32_t read_be32(const std::string& in, std::size_t at)
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<std::uint8_t>(in[at + i]);
        return value;
    }

    // Chunk layout: a 4-byte length of the data only, the 4-byte type, the data, then a CRC over
    // type and data but not the length. type must point at four characters.
    void append_png_chunk(std::string& out, const char* type, const std::string& data)
    {
        append_be32(out, static_cast<std::uint32_t>(data.size()));
        const std::string typed = std::string(type, 4) + data;
        out += typed;
        append_be32(out,
            static_cast<std::uint32_t>(
                crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    }

    // Picks whichever neighbour is nearest to left+up-up_left, breaking ties in the order left,
    // up, up-left. For example, left 10, up 20 and up_left 15 give estimate 15 and distances 5, 5,
    // 0, so up_left is chosen.
    int paeth(int left, int up, int up_left)
    {
        const int estimate = left + up - up_left;
        const int to_left = std::abs(estimate - left);
        const int to_up = std::abs(estimate - up);
        const int to_up_left = std::abs(estimate - up_left);
        if (to_left <= to_up && to_left <= to_up_left)
            return left;
        return to_up <= to_up_left ? up : up_left;
    }

} // namespace

void write_rgb_png(const std::filesystem::path& path, const RgbImage& image)
{
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3u;
    std::string raw;
    // Each raw row is a zero filter byte followed by the row's bytes unchanged, so raw holds
    // height*(stride+1) bytes.
    for (int row = 0; row < image.height; ++row) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(image.pixels.data()) + static_cast<std::size_t>(row) * stride, stride);
    }
    // compressBound gives the worst-case size; compress2 overwrites size with the actual length,
    // which the resize then keeps.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string compressed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9)
        != Z_OK)
        throw std::runtime_error("PNG compression failed");
    compressed.resize(size);

    // IHDR data is 13 bytes: width, height, then the five format bytes.
    std::string header;
    append_be32(header, static_cast<std::uint32_t>(image.width));
    append_be32(header, static_cast<std::uint32_t>(image.height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, filtered rows, no interlace
    std::string png(kPngSignature, 8);
    append_png_chunk(png, "IHDR", header);
    append_png_chunk(png, "IDAT", compressed);
    append_png_chunk(png, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // A file that failed to open also leaves the stream failed, so this single check covers
    // opening and writing.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::optional<RgbImage> read_rgb_png(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty string here, which the signature check turns into nullopt.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 8 || file.compare(0, 8, std::string(kPngSignature, 8)) != 0)
        return std::nullopt;
    RgbImage image;
    std::string compressed;
    // Each chunk needs at least 12 bytes (length, type, CRC); leftover bytes too few for a chunk
    // are ignored, and CRCs are not checked.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = read_be32(file, at);
        if (at + 12 + length > file.size())
            return std::nullopt;
        const std::string type = file.substr(at + 4, 4);
        if (type == "IHDR") {
            // Only the exact IHDR the writer emits is accepted, so other depths, colour types or
            // interlacing return nullopt.
            if (length != 13 || file.compare(at + 16, 5, std::string("\x08\x02\x00\x00\x00", 5)) != 0)
                return std::nullopt;
            image.width = static_cast<int>(read_be32(file, at + 8));
            image.height = static_cast<int>(read_be32(file, at + 12));
        } else if (type == "IDAT") {
            // Image data may be split across several IDAT chunks, which are concatenated in file
            // order.
            compressed += file.substr(at + 8, length);
        }
        at += 12 + length;
    }
    // Also rejects a file with no IHDR, whose width and height stay 0.
    if (image.width <= 0 || image.height <= 0)
        return std::nullopt;
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3u;
    // Sized for exactly the expected rows; inflating to any other length counts as a malformed
    // file.
    std::string raw((stride + 1) * static_cast<std::size_t>(image.height), '\0');
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(compressed.data()),
            static_cast<uLong>(compressed.size()))
            != Z_OK
        || size != raw.size())
        return std::nullopt;

    image.pixels.assign(stride * static_cast<std::size_t>(image.height), 0);
    for (std::size_t row = 0; row < static_cast<std::size_t>(image.height); ++row) {
        const auto filter = static_cast<std::uint8_t>(raw[row * (stride + 1)]);
        const auto* source = reinterpret_cast<const std::uint8_t*>(raw.data()) + row * (stride + 1) + 1;
        std::uint8_t* target = image.pixels.data() + row * stride;
        // Filters work byte by byte, using the byte 3 back (one pixel) and the same byte in the
        // already decoded row above. Neighbours past the left edge or above the first row count as
        // 0.
        const std::uint8_t* above = row > 0 ? target - stride : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            const int left = i >= 3 ? target[i - 3] : 0;
            const int up = above ? above[i] : 0;
            const int up_left = above && i >= 3 ? above[i - 3] : 0;
            int predicted = 0;
            switch (filter) {
            case 0:
                break;
            case 1:
                predicted = left;
                break;
            case 2:
                predicted = up;
                break;
            case 3:
                // Both terms are non-negative, so integer division rounds down as the average
                // filter requires.
                predicted = (left + up) / 2;
                break;
            case 4:
                predicted = paeth(left, up, up_left);
                break;
            default:
                return std::nullopt;
            }
            // The cast wraps modulo 256, e.g. source 250 plus prediction 10 stores 4.
            target[i] = static_cast<std::uint8_t>(source[i] + predicted);
        }
    }
    return image;
}

} // namespace vormelle::testing
