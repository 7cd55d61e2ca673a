#pragma once

#include "core/text/colors.h"

#include <cstdint>
#include <vector>

namespace vormelle::projection {

// Coverage (0-255) of one line of text as the font draws it, after scaling; row-major.
struct LineMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
};

// How a line is drawn: a shadow copy moved right and down by shadow_px, eight outline copies moved outline_px along
// each axis and diagonal, and the text itself on top. Zero (or less) leaves a copy out.
struct LineLook {
    Rgb fill = kWhite;
    int outline_px = 0;
    Rgb outline_color = kBlack;
    int shadow_px = 0;
    Rgb shadow_color = kBlack;
};

// A line's copies composed into one picture, cropped to the pixels they cover.
struct ComposedLine {
    int width = 0;
    int height = 0;
    // Where the picture's top-left corner lies relative to the line's own top-left corner: the outline reaches above
    // and left of the line, so these are negative when it does.
    int left = 0;
    int top = 0;
    // Straight (not premultiplied) alpha, SDL_PIXELFORMAT_ARGB8888, width × height; empty when nothing is covered.
    std::vector<std::uint32_t> pixels;
};

// The copies are blended with "over" in the order shadow, outline, text, exactly as if each were drawn over the screen
// in turn; "over" is associative, so the picture drawn over the background gives the same pixels to within rounding.
// The eight outline copies share a colour, so together they are one layer whose uncovered part is the product of
// theirs: a few passes over the line instead of one per copy. Cost: linear in the line's area.
ComposedLine compose_line(const LineMask& mask, const LineLook& look);

} // namespace vormelle::projection
