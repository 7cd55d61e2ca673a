/*
 * Lays out composed text for the projection frame. Each non-blank source line is a paragraph,
 * greedily word-wrapped at the width before horizontal stretching, and blank lines between
 * paragraphs become single gaps. A line budget is then shared so each paragraph shows its first
 * wrapped lines, and the rest are counted as hidden. The report adds the stretched widths and the
 * block height, measured against the available area; it and the plain line split share the same
 * assembly step, so both agree on what is shown.
 */
#include "core/projection/layout_engine.h"

#include "core/text/text.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace vormelle::layout {

namespace {

    constexpr double kMinimumScale = 0.05;

    // Non-finite scales count as 1.0 and tiny ones are raised to 0.05, so dividing by the scale
    // never blows up.
    double usable_scale(double scale_x) { return std::isfinite(scale_x) ? std::max(scale_x, kMinimumScale) : 1.0; }

    // Paragraph groups (wrapped lines) and gap markers in source order; no gap first, last or twice in a row.
    using Piece = std::variant<std::vector<std::string>, std::monostate>;

    std::vector<Piece> paragraphs_and_gaps(std::string_view text, const FontLike& font, int wrap_width)
    {
        std::vector<Piece> pieces;
        std::size_t start = 0;
        // Running up to text.size() itself processes the part after the last newline; a find that
        // returns npos is cut to the end by the min.
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string_view line = text.substr(start, end - start);
            // A blank line becomes a gap only right after a paragraph, so leading blanks vanish
            // and runs of blanks collapse to one gap.
            if (!text::is_blank(line))
                pieces.emplace_back(wrap_paragraph(line, font, wrap_width));
            else if (!pieces.empty() && std::holds_alternative<std::vector<std::string>>(pieces.back()))
                pieces.emplace_back(std::monostate {});
            start = end + 1;
        }
        while (!pieces.empty() && std::holds_alternative<std::monostate>(pieces.back()))
            pieces.pop_back();
        return pieces;
    }

    struct Assembled {
        LaidOutLines lines;
        int hidden = 0;
        bool any_paragraph = false;
    };

    Assembled assemble(std::string_view text, const FontLike& font, int max_width, int max_lines, double scale_x)
    {
        const std::vector<Piece> pieces = paragraphs_and_gaps(text, font, effective_wrap_width(max_width, scale_x));
        std::vector<int> sizes;
        for (const auto& piece : pieces)
            if (const auto* group = std::get_if<std::vector<std::string>>(&piece))
                sizes.push_back(static_cast<int>(group->size()));
        Assembled result;
        result.any_paragraph = !sizes.empty();
        const std::vector<int> quotas = line_quotas(sizes, max_lines);
        std::size_t group_index = 0;
        for (const auto& piece : pieces) {
            if (const auto* group = std::get_if<std::vector<std::string>>(&piece)) {
                // A quota never exceeds its group's size, so the index stays in range.
                const int quota = quotas[group_index++];
                for (int i = 0; i < quota; ++i)
                    result.lines.emplace_back((*group)[static_cast<std::size_t>(i)]);
                result.hidden += std::max(0, static_cast<int>(group->size()) - quota);
            } else if (!result.lines.empty() && result.lines.back().has_value()) {
                result.lines.emplace_back(std::nullopt);
            }
        }
        while (!result.lines.empty() && !result.lines.back().has_value())
            result.lines.pop_back();
        return result;
    }

} // namespace

bool TextLayoutReport::has_warning() const
{
    return hidden_line_count != 0 || horizontal_overflow || vertical_overflow;
}

std::string TextLayoutReport::warning_message() const
{
    std::vector<std::string> parts;
    // Parts appear in this fixed order, joined with "; ".
    if (hidden_line_count != 0)
        parts.push_back(std::to_string(hidden_line_count) + " wrapped line(s) hidden");
    if (vertical_overflow)
        parts.emplace_back("text taller than projection frame");
    if (horizontal_overflow)
        parts.emplace_back("line wider than projection frame");
    return text::join(parts, "; ");
}

Rect default_projection_frame(int screen_width, int screen_height)
{
    const int width = std::max(1, screen_width);
    const int height = std::max(1, screen_height);
    // The margin is at most a third of the width; 1280x720 gives margin 100, y 518 (720 × 0.72 =
    // 518.4, truncated), width 1080 and height 144.
    const int margin = std::min(DEFAULT_FRAME_MARGIN_X, width / 3);
    return Rect { margin, static_cast<int>(height * DEFAULT_FRAME_TOP_RATIO), std::max(1, width - 2 * margin),
        std::max(1, static_cast<int>(height * DEFAULT_FRAME_HEIGHT_RATIO)) };
}

Rect inset_rect(const Rect& rect, int margin_px)
{
    // Negative margins count as zero, and the wide type keeps 2 * margin from overflowing.
    const long long margin = std::max(0, margin_px);
    const int width = std::max(1, rect.width);
    const int height = std::max(1, rect.height);
    // The total inset is capped so the result keeps the minimum width: width 150 with margin 40
    // insets 50 rather than 80, giving x + 25 and width 100; a rect already narrower is not inset.
    const int horizontal = static_cast<int>(std::min<long long>(2 * margin, std::max(0, width - MIN_TEXT_RECT_WIDTH)));
    const int vertical = static_cast<int>(std::min<long long>(2 * margin, std::max(0, height - MIN_TEXT_RECT_HEIGHT)));
    return Rect { rect.x + horizontal / 2, rect.y + vertical / 2, std::max(1, width - horizontal),
        std::max(1, height - vertical) };
}

int effective_wrap_width(int max_width, double scale_x)
{
    // Clamped before the cast so huge widths or tiny scales cannot overflow int: width 1000 at
    // scale 2 wraps at 500.
    return static_cast<int>(std::clamp(max_width / usable_scale(scale_x), -2e9, 2e9));
}

std::vector<std::string> wrap_paragraph(std::string_view paragraph, const FontLike& font, int effective_width)
{
    std::vector<std::string> lines;
    std::string current;
    for (const std::string& word : text::split_whitespace(paragraph)) {
        // Words are joined with single spaces, so runs of whitespace in the source are not kept.
        std::string candidate = current.empty() ? word : current + " " + word;
        if (font.size(candidate).first <= effective_width) {
            current = std::move(candidate);
            continue;
        }
        if (!current.empty())
            lines.push_back(std::move(current));
        // A word too wide for the width still starts a line on its own.
        current = word;
    }
    if (!current.empty())
        lines.push_back(std::move(current));
    // With no words, the trimmed paragraph stays as one line, so a wrapped paragraph is never
    // empty.
    if (lines.empty())
        lines.push_back(text::trim(paragraph));
    return lines;
}

std::vector<int> line_quotas(const std::vector<int>& group_sizes, int max_lines)
{
    const int groups = static_cast<int>(group_sizes.size());
    // Every group gets one line even when there are more groups than max_lines, so three
    // paragraphs with a budget of 2 still show three lines.
    std::vector<int> quotas(group_sizes.size(), 1);
    int remaining = std::max(max_lines, groups) - groups;
    while (remaining > 0) {
        bool gave = false;
        // Each pass hands one extra line to every group that has more, front to back, until the
        // budget runs out or no group can take more: sizes {3, 1, 2} with 5 lines go from {1, 1,
        // 1} to {2, 1, 2}.
        for (std::size_t i = 0; i < quotas.size() && remaining > 0; ++i) {
            if (quotas[i] < group_sizes[i]) {
                ++quotas[i];
                --remaining;
                gave = true;
            }
        }
        if (!gave)
            break;
    }
    return quotas;
}

LaidOutLines split_text_with_line_limit(
    std::string_view text, const FontLike& font, int max_width, int max_lines, double scale_x)
{
    return assemble(text, font, max_width, max_lines, scale_x).lines;
}

int text_block_height(const LaidOutLines& lines, int line_height, int language_gap_px, int line_spacing_px)
{
    const int line = std::max(1, line_height);
    const int gap = std::max(0, language_gap_px);
    const int spacing = std::max(0, line_spacing_px);
    long long height = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Example: text, text, gap, text at line height 50, gap 28 and spacing 4 gives 50 + 4 + 50
        // + 28 + 50 = 182.
        height += lines[i] ? line : gap;
        if (lines[i] && i + 1 < lines.size() && lines[i + 1])
            height += spacing;
    }
    return static_cast<int>(std::min<long long>(height, 2'000'000'000));
}

TextLayoutReport layout_text_with_report(std::string_view text, const FontLike& font, int max_width, int max_height,
    int max_lines, int line_height, int language_gap_px, int line_spacing_px, double scale_x)
{
    TextLayoutReport report;
    report.available_width = std::max(1, max_width);
    report.available_height = std::max(1, max_height);
    Assembled assembled = assemble(text, font, max_width, max_lines, scale_x);
    // Text without any paragraph returns the report with only the available sizes set.
    if (!assembled.any_paragraph)
        return report;
    report.lines = std::move(assembled.lines);
    report.hidden_line_count = assembled.hidden;
    const double scale = usable_scale(scale_x);
    // Widths are measured at scale 1 and multiplied by the usable scale, the same stretch the wrap
    // width divides out.
    for (const auto& line : report.lines)
        if (line)
            report.max_line_width
                = std::max(report.max_line_width, static_cast<int>(std::min(font.size(*line).first * scale, 2e9)));
    report.text_height = text_block_height(report.lines, line_height, language_gap_px, line_spacing_px);
    report.horizontal_overflow = report.max_line_width > report.available_width;
    report.vertical_overflow = report.text_height > report.available_height;
    return report;
}

} // namespace vormelle::layout
