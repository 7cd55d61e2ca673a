#pragma once

#include <QString>

namespace vormelle::ui {

// The console's dark palette, shared by every window of the control process.
struct Theme {
    QString bg = "#0b1118";
    QString panel = "#111a22";
    QString panel2 = "#162032";
    QString entry = "#0b1623";
    QString button = "#1e2b38";
    QString button_hover = "#2a3a49";
    QString button_pressed = "#17222d";
    QString fg = "#edf2f5";
    QString muted = "#93a5b5";
    QString accent = "#ffae42";
    QString accent_pressed = "#c87f1f";
    QString danger = "#d85f5f";
    QString danger_hover = "#ef7878";
    QString ok = "#88d18a";
    QString border = "#263644";
};

struct UiMetrics {
    int gap = 8;
    int pad = 10;
    int panel_pad = 10;
    int sidebar_width = 235;
    int header_pad_y = 7;
};

inline const Theme DEFAULT_THEME {};
inline const UiMetrics UI_METRICS {};

// Style sheet rules for plain buttons and the emphasised "Accent" button (objectName-free: selected by the
// dynamic property variant="accent").
QString button_style_sheet(const Theme& theme);

} // namespace vormelle::ui
