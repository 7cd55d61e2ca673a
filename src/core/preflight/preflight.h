#pragma once

#include "core/projection/layout_engine.h"
#include "core/projection/projection_look.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Checks, without a window or a real font, that every slide as it would be projected fits the projection frame:
// the projection's own layout rules over an approximate font model.
namespace vormelle::preflight {

// The approximate font: width grows with the characters, a little more for capitals and non-ASCII ones.
class ApproxFont final : public layout::FontLike {
public:
    explicit ApproxFont(int size_px)
        : m_size_px(size_px)
    {
    }
    int size_px() const { return m_size_px; }
    std::pair<int, int> size(std::string_view text) const override;

private:
    int m_size_px;
};

// One slide that does not fit.
struct PreflightIssue {
    int slide_index = 0;
    std::string stable_id;
    int effective_font_size = 0;
    std::string message;
    int hidden_line_count = 0;
    bool horizontal_overflow = false;
    bool vertical_overflow = false;
    int text_height = 0;
    int available_width = 0;
    int available_height = 0;
    int max_line_width = 0;

    int slide_number() const { return slide_index + 1; }
    // "vertical overflow", "horizontal overflow", "hidden wrapped lines" as they apply, else "fit warning".
    std::vector<std::string> problem_labels() const;
    bool operator==(const PreflightIssue&) const = default;
};

struct PreflightReport {
    int checked_slides = 0;
    std::vector<PreflightIssue> issues;

    bool ok() const { return issues.empty(); }
    int issue_count() const { return static_cast<int>(issues.size()); }
};

// One slide changed by auto-fit.
struct AutoFitChange {
    int slide_index = 0;
    std::string stable_id;
    int old_effective_size = 0;
    int new_effective_size = 0;
    int old_offset = 0;
    int new_offset = 0;
    bool solved = false;
    std::string message;

    int slide_number() const { return slide_index + 1; }
};

// How the projection lays text out: the frame, and the parts of the look the check shares with it (the layout and
// the font's ratio; the font's size is each slide's own).
struct FitLayout {
    layout::Rect frame;
    ProjectionLayout text_layout;
    double scale_x = 1.0;
    double scale_y = 1.0;
};

// The check's view of a look: its frame, at least the minimum frame size (without a placed frame, the one the
// projection shows on the output the show is prepared for), its layout and its font's ratio.
FitLayout fit_layout(const ProjectionLook& look);

// The issue of one text, or absent when it fits (an empty or blank text always fits).
std::optional<PreflightIssue> check_text_fit(std::string_view text, std::string_view stable_id, int slide_index,
    int effective_font_size, const FitLayout& layout);

// Checks slides 0 to slide_count - 1 in order; the functions give a slide's text, id and effective size.
PreflightReport check_project_fit(int slide_count, const std::function<std::string(int)>& compose_text,
    const std::function<std::string(int)>& stable_id_for_index,
    const std::function<int(int)>& effective_font_size_for_index, const FitLayout& layout);

// The distinct slide indexes of the issues, ascending.
std::vector<int> issue_indexes(const std::vector<PreflightIssue>& issues);

} // namespace vormelle::preflight
