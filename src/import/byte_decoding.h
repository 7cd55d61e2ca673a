#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vormelle::document_import {

// The character a Windows-1252 byte stands for; none for the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D).
std::optional<char32_t> windows_1252_code_point(unsigned char byte);

// Each step of the decoding chain on its own; the first two give nothing when the bytes are not in their encoding.
std::optional<std::string> decode_utf8_with_optional_bom(std::string_view bytes);
std::optional<std::string> decode_windows_1252(std::string_view bytes);
std::string decode_latin1(std::string_view bytes);

// Decodes a whole file's bytes to UTF-8 text: UTF-8 (a leading byte-order mark removed), else Windows-1252, else
// ISO-8859-1, which accepts every byte, so this never fails. A charset declared inside the file is not consulted.
std::string decode_bytes(std::string_view bytes);

} // namespace vormelle::document_import
