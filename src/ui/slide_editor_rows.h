#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace vormelle {
class ShowController;
}

// What the slide editor's table and title show, as pure functions of the show so that they are tested without a
// window.
namespace vormelle::ui {

// One row of the editor's table: its colour tag ("current_black", "current", "black", "pin", "missing" or "" for
// none) and the texts of its five columns: number, marks, original, translation 1, translation 2.
struct EditorRow {
    std::string tag;
    std::array<std::string, 5> columns;
    friend bool operator==(const EditorRow&, const EditorRow&) = default;
};

// The colours of a row tag: background and text, "#rrggbb"; empty for "" (the table's defaults).
struct EditorRowColors {
    const char* background;
    const char* text;
};
EditorRowColors editor_row_colors(const std::string& tag);

// The row of slide `index` (within the show) with `current` the show's current slide.
EditorRow editor_row(const ShowController& controller, std::size_t index, std::size_t current);

// "Slide editor" for an empty show, else "Slide editor - {n} / {total}" followed by the missing translation counts
// or " | translations complete".
std::string editor_title(const ShowController& controller);

} // namespace vormelle::ui
