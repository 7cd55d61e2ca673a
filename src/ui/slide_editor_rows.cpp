/*
 * Builds each row of the slide editor's table and the editor's title from the controller alone.
 * editor_row picks one colour tag per slide from its flags and fills five column texts,
 * editor_row_colors maps that tag to colours, and editor_title counts slides and missing
 * translations.
 */
#include "ui/slide_editor_rows.h"

#include "core/text/text.h"
#include "show/show_controller.h"
#include "ui/console_text.h"

#include <algorithm>

namespace vormelle::ui {

namespace {
    bool has_flag(const std::vector<std::string>& flags, std::string_view flag)
    {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    }

    // Preview lengths passed to the controller. The second translation is cut with shorten_text at
    // the same limit as the first.
    constexpr std::size_t original_limit = 120;
    constexpr std::size_t translation_limit = 100;
} // namespace

EditorRowColors editor_row_colors(const std::string& tag)
{
    if (tag == "current_black")
        return { "#3a0000", "#ffffff" };
    if (tag == "current")
        return { "#2a3b50", "#ffffff" };
    if (tag == "black")
        return { "#000000", "#ffffff" };
    if (tag == "pin")
        return { "#2b2214", "#ffae42" };
    if (tag == "review")
        return { "#2a2140", "#c9b3ff" };
    if (tag == "missing")
        return { "#2c2416", "#ffd27a" };
    // Unknown tags and "" give empty strings, which set_rows turns into the table's default
    // brushes.
    return { "", "" };
}

EditorRow editor_row(const ShowController& controller, std::size_t index, std::size_t current)
{
    const auto position = static_cast<long long>(index);
    const std::vector<std::string> flags = controller.get_slide_flags(position);
    const bool black = has_flag(flags, "BLACK");
    EditorRow row;
    // One tag per row, and the first match wins: a current slide that is also BLACK and PIN is
    // "current_black", and a PIN slide missing T1 is "pin".
    if (index == current)
        row.tag = black ? "current_black" : "current";
    else if (black)
        row.tag = "black";
    else if (has_flag(flags, "PIN"))
        row.tag = "pin";
    else if (has_flag(flags, "REVIEW1") || has_flag(flags, "REVIEW2"))
        row.tag = "review";
    else if (has_flag(flags, "MISS1") || has_flag(flags, "MISS2"))
        row.tag = "missing";
    row.columns[0] = std::to_string(index + 1);
    row.columns[1] = text::join(display_flags(flags, FlagView::editor), " ");
    row.columns[2] = controller.slide_preview(position, PreviewText::original, original_limit);
    row.columns[3] = controller.slide_preview(position, PreviewText::translation, translation_limit);
    row.columns[4] = shorten_text(controller.get_secondary_translation(position), translation_limit);
    return row;
}

std::string editor_title(const ShowController& controller)
{
    const std::size_t count = controller.slide_count();
    if (count == 0)
        return "Slide editor";
    // Example: current index 4 of 12 slides, with 2 missing in T1 and none in T2, gives "Slide
    // editor - 5 / 12 | missing T1 2, T2 0".
    const std::size_t current = std::min(controller.current_index(), count - 1);
    std::string title = "Slide editor - " + std::to_string(current + 1) + " / " + std::to_string(count);
    const auto [missing_1, missing_2] = controller.missing_translation_counts();
    if (missing_1 != 0 || missing_2 != 0)
        title += " | missing T1 " + std::to_string(missing_1) + ", T2 " + std::to_string(missing_2);
    else
        title += " | translations complete";
    return title;
}

} // namespace vormelle::ui
