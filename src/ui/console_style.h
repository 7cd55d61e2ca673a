#pragma once

#include "ui/theme.h"

#include <QPalette>
#include <QString>

class QWidget;

namespace vormelle::ui {

// The console's named widget styles ("Muted.TLabel", "Accent.TButton", ...) as one style sheet. A widget takes a
// named style through set_named_style; fonts of the named styles are in points, the family is the window's.
QString console_style_sheet(const Theme& theme);

// Check box and radio button indicators drawn as outlined squares and circles, filled with the accent colour when
// on, so an unchecked choice still shows on the dark background (the toolkit's own indicator is nearly invisible
// there).
QString indicator_style_sheet(const Theme& theme);

// Light text on the dark console colours for every role, so widgets without a named style (message boxes, file
// dialogs, their buttons, lists and fields) stay readable on the console's dark background.
QPalette console_palette(const Theme& theme);

// Gives `widget` the named style and re-applies the style sheet to it (needed when a style changes at run time).
void set_named_style(QWidget* widget, const char* style_name);
QString named_style(const QWidget* widget);

} // namespace vormelle::ui
