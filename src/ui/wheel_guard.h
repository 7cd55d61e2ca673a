#pragma once

class QApplication;

namespace vormelle::ui {

// The mouse wheel scrolls a page; it changes a value only in the control the operator chose. A spin box, combo box
// or slider without the keyboard focus never takes the wheel (a page scrolled past "Cue size ratio" would change it):
// the turn goes to the scrolling area around it instead. Installed once for the whole application; later calls do
// nothing.
void install_wheel_guard(QApplication& application);

} // namespace vormelle::ui
