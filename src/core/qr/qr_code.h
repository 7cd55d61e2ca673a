#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle {

// Raised for a text the encoder cannot hold; the message is meant for the operator.
class QrCodeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A finished QR symbol: `size` × `size` modules, true for dark, indexed [y][x] from the top-left corner.
struct QrMatrix {
    int version = 0;
    int mask = 0;
    int size = 0;
    std::vector<std::vector<bool>> modules;
};

// Byte mode, error-correction level L, versions 1 to 6: enough for an audience link with its token. Texts over
// 134 UTF-8 bytes raise QrCodeError.
QrMatrix make_qr_matrix(std::string_view text);

// The largest scale and border a QR image is drawn with: the largest code is then some 2,300 pixels wide.
inline constexpr int kMaximumQrScale = 32;
inline constexpr int kMaximumQrBorder = 16;

// Encodes `text` and writes it as an 8-bit greyscale PNG (creating missing parent folders; `scale` is raised to at
// least 2 pixels per module, `border` to at least 0 modules). A scale or border above its maximum is refused with
// QrCodeError, as is a text too long. Nothing is written unless encoding succeeded. Returns the path written.
std::string write_qr_png(std::string_view text, const std::filesystem::path& path, int scale = 8, int border = 4);

} // namespace vormelle
