/*
 * Estimates whether each slide's text fits the projection frame without a real font. fit_layout
 * turns a look into a FitLayout once; check_project_fit then asks its callbacks for each slide's
 * text, id and font size and passes them to check_text_fit. That function runs the shared layout
 * engine over ApproxFont and turns a warning in the engine's report into a PreflightIssue.
 * issue_indexes reduces the issues to the slides they touch.
 */
#include "core/preflight/preflight.h"

#include "core/projection/output_size.h"
#include "core/text/text.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vormelle::preflight {

std::pair<int, int> ApproxFont::size(std::string_view text) const
{
    long long characters = 0;
    long long wide = 0;
    for (const char32_t c : text::decode(text)) {
        ++characters;
        if ((c >= U'A' && c <= U'Z') || c > 127)
            ++wide;
    }
    // At 40 px, "Hi" has 2 characters and 1 wide one: 2*40*0.54 + 1*40*0.08 = 46.4, floored to 46;
    // the height is floor(40*1.2) = 48.
    const double width
        = std::floor(static_cast<double>(characters) * m_size_px * 0.54 + static_cast<double>(wide) * m_size_px * 0.08);
    const double height = std::floor(m_size_px * 1.2);
    // At least 1, so an empty text still measures 1 wide; at most 2e9, so the conversion to int
    // cannot overflow.
    return { static_cast<int>(std::clamp(width, 1.0, 2e9)), static_cast<int>(std::clamp(height, 1.0, 2e9)) };
}

std::vector<std::string> PreflightIssue::problem_labels() const
{
    std::vector<std::string> labels;
    if (vertical_overflow)
        labels.emplace_back("vertical overflow");
    if (horizontal_overflow)
        labels.emplace_back("horizontal overflow");
    if (hidden_line_count != 0)
        labels.emplace_back("hidden wrapped lines");
    if (labels.empty())
        labels.emplace_back("fit warning");
    return labels;
}

FitLayout fit_layout(const ProjectionLook& look)
{
    FitLayout fit;
    const auto& frame = look.frame_rect;
    fit.frame
        = frame ? layout::Rect { frame->x, frame->y, frame->width, frame->height } : layout::default_output_frame();
    // A frame smaller than the minimum is grown to it; a larger one keeps its size.
    fit.frame.width = std::max(fit.frame.width, style_ranges::frame_min_width);
    fit.frame.height = std::max(fit.frame.height, style_ranges::frame_min_height);
    fit.text_layout = look.layout;
    fit.scale_x = look.font.scale_x;
    fit.scale_y = look.font.scale_y;
    return fit;
}

std::optional<PreflightIssue> check_text_fit(
    std::string_view text, std::string_view stable_id, int slide_index, int effective_font_size, const FitLayout& fit)
{
    if (text::is_blank(text))
        return std::nullopt;
    const layout::Rect area = layout::inset_rect(fit.frame, fit.text_layout.text_margin_px);
    // The layout runs in unscaled units: a vertical scale of 2 halves the height it may fill, and
    // the 0.05 floor keeps a zero or negative scale from dividing by zero.
    const int layout_height = static_cast<int>(std::floor(area.height / std::max(0.05, fit.scale_y)));
    const ApproxFont font(std::max(8, effective_font_size));
    // The line height uses the unclamped size (30 gives floor(36.6) = 36), while the measuring
    // font never goes below 8 px.
    const int line_height = std::max(1, static_cast<int>(std::floor(effective_font_size * 1.22)));
    const layout::TextLayoutReport report
        = layout::layout_text_with_report(text, font, area.width, std::max(1, layout_height), fit.text_layout.max_lines,
            line_height, fit.text_layout.language_gap_px, fit.text_layout.line_spacing_px, fit.scale_x);
    if (!report.has_warning())
        return std::nullopt;
    PreflightIssue issue;
    issue.slide_index = slide_index;
    issue.stable_id = std::string(stable_id);
    issue.effective_font_size = effective_font_size;
    issue.message = report.warning_message();
    // A report that warns without a message still yields a readable one.
    if (issue.message.empty())
        issue.message = "projection fit warning";
    issue.hidden_line_count = report.hidden_line_count;
    issue.horizontal_overflow = report.horizontal_overflow;
    issue.vertical_overflow = report.vertical_overflow;
    issue.text_height = report.text_height;
    issue.available_width = report.available_width;
    issue.available_height = report.available_height;
    issue.max_line_width = report.max_line_width;
    return issue;
}

PreflightReport check_project_fit(int slide_count, const std::function<std::string(int)>& compose_text,
    const std::function<std::string(int)>& stable_id_for_index,
    const std::function<int(int)>& effective_font_size_for_index, const FitLayout& fit)
{
    PreflightReport report;
    // A negative count checks nothing and reports 0 slides.
    report.checked_slides = std::max(0, slide_count);
    for (int index = 0; index < slide_count; ++index) {
        const std::string text = compose_text(index);
        // Blank slides are skipped before the id and size callbacks are called, so those run only
        // for slides with text.
        if (text::is_blank(text))
            continue;
        if (auto issue
            = check_text_fit(text, stable_id_for_index(index), index, effective_font_size_for_index(index), fit))
            report.issues.push_back(std::move(*issue));
    }
    return report;
}

std::vector<int> issue_indexes(const std::vector<PreflightIssue>& issues)
{
    // The set drops duplicates and sorts, so two issues on slide index 4 give a single 4.
    std::set<int> indexes;
    for (const PreflightIssue& issue : issues)
        indexes.insert(issue.slide_index);
    return { indexes.begin(), indexes.end() };
}

} // namespace vormelle::preflight
