/*
 * Builds the shared push-button style sheet from a theme, for plain buttons and for those marked
 * with the dynamic property variant="accent".
 */
#include "ui/theme.h"

namespace vormelle::ui {

QString button_style_sheet(const Theme& theme)
{
    // Arguments fill %1 to %6 in order: button, fg, button_hover, button_pressed, accent,
    // accent_pressed; the disabled and accent-hover colours are fixed here and do not follow the
    // theme.
    return QString("QPushButton { background: %1; color: %2; border: none; padding: 7px 10px; font-weight: bold; }"
                   "QPushButton:hover { background: %3; }"
                   "QPushButton:pressed { background: %4; }"
                   "QPushButton:disabled { background: #202326; color: #6f7a82; }"
                   "QPushButton[variant=\"accent\"] { background: %5; color: #111111; padding: 8px 11px; }"
                   "QPushButton[variant=\"accent\"]:hover { background: #ffc46d; }"
                   "QPushButton[variant=\"accent\"]:pressed { background: %6; }"
                   "QPushButton[variant=\"accent\"]:disabled { color: #5f5f5f; }")
        .arg(theme.button, theme.fg, theme.button_hover, theme.button_pressed, theme.accent, theme.accent_pressed);
}

} // namespace vormelle::ui
