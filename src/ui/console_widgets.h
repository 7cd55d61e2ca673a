#pragma once

#include <QString>

#include <functional>
#include <string>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The console's small building blocks, shared by the main window and its parts so they all look alike.
namespace vormelle::ui {

// A label in one of the console's named styles; `wrap` breaks a long text over lines.
QLabel* make_label(const QString& text, const char* style, bool wrap = false);
QFrame* make_frame(const char* style);
// A titled card of the sidebar, added to `into`; returns the card's layout.
QVBoxLayout* sidebar_section(QVBoxLayout* into, const QString& title);
// Writes `text` into `box` unless it holds it already: rewriting equal text would only move the operator's cursor.
void write_text_box(QPlainTextEdit* box, const std::string& text);

// Makes a button of the console whose click logs "UI callback fired: <log_name>", runs `action` and reports its
// failure: the main window's, so every part's buttons behave alike.
using ButtonMaker = std::function<QPushButton*(
    const QString& text, const char* style, const char* log_name, std::function<void()> action)>;

} // namespace vormelle::ui
