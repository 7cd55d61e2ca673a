#pragma once

#include <string>

namespace vormelle::projection {

struct ResolvedFont {
    std::string file;
    // The family that was found; differs from the request when the fallback stands in.
    std::string family;
    bool substituted = false;
};

// The installed font file of `family` (upright, regular weight), found through fontconfig. fontconfig always
// answers with its closest match, so the answer's family names are compared with the request: a font of another
// family means "not installed", and DejaVu Sans stands in. Never fails while the DejaVu fonts are installed.
ResolvedFont resolve_font_file(const std::string& family);

} // namespace vormelle::projection
