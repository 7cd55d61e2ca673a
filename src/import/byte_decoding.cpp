/*
 * Turns a file's raw bytes into UTF-8 text by trying three readings in turn: UTF-8 with a leading
 * byte-order mark removed, then Windows-1252, then ISO-8859-1. UTF-8 and Windows-1252 can each
 * refuse the input, while Latin-1 never does. The last two map each byte to one code point and
 * share append_code_point to write it.
 */
#include "import/byte_decoding.h"

#include "core/text/text.h"

#include <array>

namespace vormelle::document_import {

namespace {

    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

    // 0x80..0x9F of Windows-1252; zero marks the bytes without a character. The other bytes are ISO-8859-1.
    constexpr std::array<char32_t, 32> kWindows1252High = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D,
        0, //
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E,
        0x0178, //
    };

    void append_code_point(std::string& out, char32_t code_point)
    {
        if (code_point < 0x80)
            out += static_cast<char>(code_point);
        else
            out += text::encode(code_point);
    }

} // namespace

std::optional<char32_t> windows_1252_code_point(unsigned char byte)
{
    // Bytes outside 0x80..0x9F stand for the code point of the same value, as in ISO-8859-1.
    if (byte < 0x80 || byte > 0x9F)
        return static_cast<char32_t>(byte);
    const char32_t code_point = kWindows1252High[byte - 0x80];
    if (code_point == 0)
        return std::nullopt;
    return code_point;
}

std::optional<std::string> decode_utf8_with_optional_bom(std::string_view bytes)
{
    // Only a mark at the very start is dropped; one later in the text stays as a character.
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    if (!text::is_valid_utf8(bytes))
        return std::nullopt;
    return std::string(bytes);
}

std::optional<std::string> decode_windows_1252(std::string_view bytes)
{
    std::string out;
    // A guess at the growth: each byte of 0x80..0xFF becomes at least two UTF-8 bytes, so text
    // dense in such bytes outgrows this once.
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char byte : bytes) {
        const auto code_point = windows_1252_code_point(static_cast<unsigned char>(byte));
        // One undefined byte rejects the whole input, and decode_bytes then falls through to
        // Latin-1.
        if (!code_point)
            return std::nullopt;
        append_code_point(out, *code_point);
    }
    return out;
}

std::string decode_latin1(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char byte : bytes)
        append_code_point(out, static_cast<unsigned char>(byte));
    return out;
}

std::string decode_bytes(std::string_view bytes)
{
    // Example: "caf\xE9" fails the UTF-8 check because 0xE9 starts a sequence with nothing after
    // it; Windows-1252 reads 0xE9 as U+00E9 and gives "café" in five bytes.
    if (auto utf8 = decode_utf8_with_optional_bom(bytes))
        return std::move(*utf8);
    if (auto windows = decode_windows_1252(bytes))
        return std::move(*windows);
    return decode_latin1(bytes);
}

} // namespace vormelle::document_import
