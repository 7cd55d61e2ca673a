#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Decides which lines of a slide's composed text are shown in the projection frame. Pure code: text width comes
// from a measuring object, so the renderer (real font) and the text-fit preflight (approximate font) share it.
namespace vormelle::layout {

inline constexpr int DEFAULT_FRAME_MARGIN_X = 100;
inline constexpr double DEFAULT_FRAME_TOP_RATIO = 0.72;
inline constexpr double DEFAULT_FRAME_HEIGHT_RATIO = 0.2;
inline constexpr int MIN_TEXT_RECT_WIDTH = 100;
inline constexpr int MIN_TEXT_RECT_HEIGHT = 50;

// Measures text drawn on one line at scale 1: (width, height) in pixels.
class FontLike {
public:
    virtual ~FontLike() = default;
    virtual std::pair<int, int> size(std::string_view text) const = 0;
};

// Pixels of the projection display.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// A laid-out entry: a line of text, or a gap marker (nothing) that stands for a blank source line and is drawn as
// a language gap. A list never begins or ends with a gap and never holds two in a row.
using LaidOutLine = std::optional<std::string>;
using LaidOutLines = std::vector<LaidOutLine>;

struct TextLayoutReport {
    LaidOutLines lines;
    int hidden_line_count = 0;
    int text_height = 0;
    int available_width = 1;
    int available_height = 1;
    int max_line_width = 0;
    bool horizontal_overflow = false;
    bool vertical_overflow = false;

    bool has_warning() const;
    // "3 wrapped line(s) hidden; text taller than projection frame; line wider than projection frame", with only
    // the parts that apply; empty when the text fits.
    std::string warning_message() const;
    bool operator==(const TextLayoutReport&) const = default;
};

// Where the frame sits on a display until the operator moves it: a band across the lower part.
Rect default_projection_frame(int screen_width, int screen_height);

// The frame shrunk by the text margin on each side, never below MIN_TEXT_RECT_WIDTH x MIN_TEXT_RECT_HEIGHT.
Rect inset_rect(const Rect& rect, int margin_px);

// Text is measured at scale 1 and stretched by scale_x when drawn, so wrapping uses the width before stretching.
int effective_wrap_width(int max_width, double scale_x = 1.0);

// Greedy word wrap; words are never broken, so a word wider than the width stands alone on its line.
std::vector<std::string> wrap_paragraph(std::string_view paragraph, const FontLike& font, int effective_width);

// The shown lines: each paragraph wrapped, blank lines as gaps, the line budget shared so every paragraph keeps
// at least its first line.
LaidOutLines split_text_with_line_limit(
    std::string_view text, const FontLike& font, int max_width, int max_lines, double scale_x = 1.0);

TextLayoutReport layout_text_with_report(std::string_view text, const FontLike& font, int max_width, int max_height,
    int max_lines, int line_height, int language_gap_px, int line_spacing_px = 0, double scale_x = 1.0);

// Line heights plus gaps plus spacing between consecutive text lines (a gap replaces the spacing).
int text_block_height(const LaidOutLines& lines, int line_height, int language_gap_px, int line_spacing_px = 0);

// How many lines each paragraph group may show, given each group's wrapped line count.
std::vector<int> line_quotas(const std::vector<int>& group_sizes, int max_lines);

} // namespace vormelle::layout
