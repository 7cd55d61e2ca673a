/*
 * Builds the console's Qt style sheets and palette from a Theme, and attaches named styles to
 * widgets. A named style is a string stored in the widget's "vstyle" dynamic property. The sheet
 * from console_style_sheet matches that property with attribute selectors such as
 * QLabel[vstyle="Muted.TLabel"], so a widget takes a look only after set_named_style sets the
 * property and re-polishes it. The helpers rule, label and button each format one selector block,
 * and console_style_sheet joins them with plain type selectors for widgets without a name.
 * console_palette covers what is left to the palette, including the disabled text roles.
 */
#include "ui/console_style.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace vormelle::ui {

namespace {
    // The property name must match the literal vstyle written into every selector by rule and
    // button. If one is changed without the other, no named widget matches any rule.
    constexpr const char* style_property = "vstyle";
    // Shared by the plain, danger and lock buttons, the dialog buttons and the palette's disabled
    // roles, so disabled controls look alike in all those places.
    constexpr const char* disabled_background = "#202326";
    constexpr const char* disabled_text = "#6f7a82";

    // A rule for the widgets of one named style.
    QString rule(const char* widget_class, const char* name, const QString& body)
    {
        // For example, rule("QFrame", "Panel.TFrame", "background: X;") yields
        // QFrame[vstyle="Panel.TFrame"] { background: X; } plus a newline, so concatenated rules
        // stay apart. The name is put inside double quotes as it is, so it must hold no quote.
        return QString("%1[vstyle=\"%2\"] { %3 }\n").arg(widget_class, name, body);
    }

    // The font text is appended raw after the colour declarations, so it must be complete
    // declarations ending in a semicolon, such as "font-size: 9pt;".
    QString label(const char* name, const QString& background, const QString& color, const QString& font)
    {
        return rule("QLabel", name, QString("background: %1; color: %2; %3").arg(background, color, font));
    }

    // The brace initialisers in console_style_sheet fill these fields by position, so reordering
    // them silently swaps colours between states. border defaults to "none", and only the lock
    // button passes a tenth value.
    struct ButtonLook {
        const char* name;
        QString background;
        QString color;
        QString font;
        QString padding;
        QString pressed;
        QString hover;
        QString disabled_background;
        QString disabled_color;
        QString border = "none";
    };

    // Emits four rules for one name: normal, :hover, :pressed with an inset border, and :disabled.
    // The ten arguments fill %1 to %10, and %1 is reused as the selector prefix of each rule.
    // hover is passed before pressed so that it lands in %7 and pressed lands in %8. font is
    // inserted raw, as in label.
    QString button(const ButtonLook& look)
    {
        QString base = QString("QPushButton[vstyle=\"%1\"]").arg(look.name);
        return QString("%1 { background: %2; color: %3; %4 padding: %5; border: %6; }\n"
                       "%1:hover { background: %7; }\n"
                       "%1:pressed { background: %8; border-style: inset; }\n"
                       "%1:disabled { background: %9; color: %10; }\n")
            .arg(base, look.background, look.color, look.font, look.padding, look.border, look.hover, look.pressed,
                look.disabled_background, look.disabled_color);
    }
} // namespace

QString console_style_sheet(const Theme& t)
{
    QString sheet;
    // QMainWindow and QDialog take the base background here. The QDialog-scoped rules at the end
    // then recolour the dialogs' own children.
    sheet += QString("QMainWindow, QDialog { background: %1; }\n").arg(t.bg);
    sheet += rule("QFrame", "TFrame", "background: " + t.bg + "; border: none;");
    sheet += rule("QFrame", "Panel.TFrame", "background: " + t.panel + "; border: none;");
    sheet += rule("QFrame", "Card.TFrame", "background: " + t.panel + "; border: 1px solid " + t.border + ";");
    sheet += rule("QFrame", "CardBody.TFrame", "background: " + t.panel + "; border: none;");
    sheet += rule("QFrame", "CardHeader.TFrame", "background: " + t.panel2 + "; border: none;");
    sheet += rule("QFrame", "SidebarCard.TFrame", "background: " + t.panel2 + "; border: 1px solid " + t.border + ";");

    // Sets only the weight, so these labels keep the window's font size. The other labels fix a
    // size in points.
    const QString ui_size = "font-weight: normal;";
    sheet += label("TLabel", t.bg, t.fg, ui_size);
    sheet += label("Muted.TLabel", t.bg, t.muted, "font-size: 10pt;");
    sheet += label("Panel.TLabel", t.panel, t.fg, ui_size);
    sheet += label("PanelMuted.TLabel", t.panel, t.muted, "font-size: 9pt;");
    sheet += label("Sidebar.TLabel", t.panel2, t.fg, ui_size);
    sheet += label("SidebarStrong.TLabel", t.panel2, t.fg, "font-size: 10pt; font-weight: bold;");
    sheet += label("SidebarMuted.TLabel", t.panel2, t.muted, "font-size: 9pt;");
    sheet += label("SidebarDanger.TLabel", t.panel2, t.danger, "font-size: 9pt; font-weight: bold;");
    sheet += label("CardTitle.TLabel", t.panel2, t.accent, "font-size: 10pt; font-weight: bold;");
    sheet += label("CardMeta.TLabel", t.panel2, t.muted, "font-size: 9pt;");
    sheet += label("Title.TLabel", t.bg, t.accent, "font-size: 15pt; font-weight: bold;");
    sheet += label("Brand.TLabel", t.panel, t.fg, "font-size: 16pt; font-weight: bold;");
    sheet += label("Danger.TLabel", t.bg, t.danger, "font-size: 12pt; font-weight: bold;");
    sheet += label("Ok.TLabel", t.bg, t.ok, "font-size: 12pt; font-weight: bold;");

    const QString bold10 = "font-size: 10pt; font-weight: bold;";
    // Each initialiser follows ButtonLook's field order: name, background, text colour, font,
    // padding, pressed, hover, disabled background, disabled text, then an optional border.
    sheet += button({ "TButton", t.button, t.fg, bold10, "7px 10px", t.button_pressed, t.button_hover,
        disabled_background, disabled_text });
    // The two accent looks keep the accent background when disabled and change only the text
    // colour.
    sheet += button({ "Accent.TButton", t.accent, "#111111", bold10, "8px 11px", t.accent_pressed, "#ffc46d", t.accent,
        "#5f5f5f" });
    sheet += button({ "LiveNext.TButton", t.accent, "#111111", "font-size: 11pt; font-weight: bold;", "10px 16px",
        t.accent_pressed, "#ffc46d", t.accent, "#5f5f5f" });
    sheet += button({ "Danger.TButton", t.danger, "#111111", bold10, "7px 10px", "#a94848", t.danger_hover,
        disabled_background, disabled_text });
    // The only look that overrides the default border; it draws a one-pixel outline in the accent
    // colour.
    sheet += button({ "Lock.TButton", "#283543", t.fg, bold10, "9px 12px", "#1c2630", "#344659", disabled_background,
        disabled_text, "1px solid " + t.accent });

    // Unnamed check boxes and radio buttons get the window background. Those named
    // Panel.TCheckbutton switch to the sidebar colour through the rule that follows.
    sheet += QString("QCheckBox, QRadioButton { background: %1; color: %2; font-size: 10pt; }\n").arg(t.bg, t.fg);
    sheet += rule("QCheckBox", "Panel.TCheckbutton", "background: " + t.panel2 + "; color: " + t.fg + ";");
    // The focus rule comes after the base rule for the same widgets, so a focused field shows the
    // accent border (%4) in place of the normal one (%3).
    sheet += QString("QPlainTextEdit, QTextEdit, QLineEdit, QAbstractSpinBox, QComboBox { background: %1; color: %2; "
                     "border: 1px solid %3; selection-background-color: #415465; selection-color: #ffffff; }\n"
                     "QPlainTextEdit:focus, QTextEdit:focus, QLineEdit:focus, QAbstractSpinBox:focus, "
                     "QComboBox:focus { border: 1px solid %4; }\n")
                 .arg(t.entry, t.fg, t.border, t.accent);
    // Padding applies only to the multi-line editors; single-line fields, spin boxes and combo
    // boxes keep their default inner spacing.
    sheet += QString("QPlainTextEdit, QTextEdit { padding: 8px 10px; }\n");
    // %2 is used for both the view text and the header text, so the two always match.
    sheet += QString("QTreeView, QTableView { background: %1; color: %2; font-size: 10pt; }\n"
                     "QTreeView::item:selected { background: #415465; color: #ffffff; }\n"
                     "QHeaderView::section { background: %3; color: %2; font-size: 10pt; font-weight: bold; }\n")
                 .arg(t.panel, t.fg, t.panel2);
    sheet += QString("QSplitter { background: %1; }\nQSplitter::handle { background: %2; }\n").arg(t.bg, t.border);
    // %3 is the button hover colour, reused as the highlight for the selected menu bar item and
    // the selected menu entry.
    sheet += QString("QMenuBar { background: %1; color: %2; }\nQMenuBar::item:selected { background: %3; color: %2; }\n"
                     "QMenu { background: %1; color: %2; border: none; }\n"
                     "QMenu::item:selected { background: %3; color: %2; }\n"
                     "QMenu::item:disabled { color: #6f7a82; }\n")
                 .arg(t.panel, t.fg, t.button_hover);
    sheet += QString("QScrollArea { background: %1; border: none; }\n").arg(t.panel);
    // Message boxes and file dialogs take the window background above; their own labels, buttons and lists have
    // no named style and would otherwise keep the toolkit's dark text.
    sheet += QString("QDialog QLabel { color: %1; background: transparent; }\n"
                     "QDialog QPushButton { background: %2; color: %1; border: 1px solid %3; padding: 5px 14px; "
                     "min-width: 64px; }\n"
                     "QDialog QPushButton:hover { background: %4; }\n"
                     "QDialog QPushButton:pressed { background: %5; }\n"
                     "QDialog QPushButton:default, QDialog QPushButton:focus { border: 1px solid %6; }\n"
                     "QDialog QPushButton:disabled { background: %7; color: %8; }\n"
                     "QDialog QToolButton { background: %2; color: %1; border: 1px solid %3; }\n"
                     "QDialog QListView, QDialog QTreeView { background: %9; color: %1; }\n"
                     "QComboBox QAbstractItemView { background: %9; color: %1; selection-background-color: #415465; "
                     "selection-color: #ffffff; }\n")
                 .arg(t.fg, t.button, t.border, t.button_hover, t.button_pressed, t.accent, disabled_background,
                     disabled_text, t.entry);
    return sheet;
}

// A 13px square with a 7px border-radius makes the radio indicator round while the check box stays
// square. When checked, both the fill and the border take the accent colour (%3).
QString indicator_style_sheet(const Theme& t)
{
    return QString("QCheckBox::indicator, QRadioButton::indicator { width: 13px; height: 13px; "
                   "border: 1px solid %1; background: %2; }\n"
                   "QRadioButton::indicator { border-radius: 7px; }\n"
                   "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: %3; "
                   "border: 1px solid %3; }\n"
                   "QCheckBox::indicator:hover, QRadioButton::indicator:hover { border: 1px solid %3; }\n")
        .arg(t.muted, t.entry, t.accent);
}

// Starts from a default QPalette, so any role not set here keeps its default. Each two-argument
// setColor writes the role in every colour group.
QPalette console_palette(const Theme& t)
{
    QPalette palette;
    const QColor text(t.fg);
    palette.setColor(QPalette::Window, QColor(t.bg));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(t.entry));
    palette.setColor(QPalette::AlternateBase, QColor(t.panel));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(t.button));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor("#ffffff"));
    palette.setColor(QPalette::ToolTipBase, QColor(t.panel2));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(t.muted));
    palette.setColor(QPalette::Highlight, QColor("#415465"));
    palette.setColor(QPalette::HighlightedText, QColor("#ffffff"));
    palette.setColor(QPalette::Link, QColor(t.accent));
    palette.setColor(QPalette::Light, QColor(t.button_hover));
    palette.setColor(QPalette::Midlight, QColor(t.button));
    palette.setColor(QPalette::Mid, QColor(t.border));
    palette.setColor(QPalette::Dark, QColor(t.panel));
    palette.setColor(QPalette::Shadow, QColor("#000000"));
    // Must come after the all-group calls above. It overrides only the Disabled group of the three
    // text roles; if the order were reversed, the all-group calls would overwrite it.
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, QColor(disabled_text));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(disabled_background));
    return palette;
}

// Returns early for a null widget or when the name is already set, so refresh code can call this
// repeatedly without re-polishing. Changing a dynamic property does not by itself re-evaluate
// property selectors, so unpolish followed by polish applies the sheet again, and update schedules
// a repaint.
void set_named_style(QWidget* widget, const char* style_name)
{
    if (!widget || widget->property(style_property).toString() == style_name)
        return;
    widget->setProperty(style_property, style_name);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Gives an empty QString for a null widget, and also for a widget that never received a named
// style.
QString named_style(const QWidget* widget) { return widget ? widget->property(style_property).toString() : QString(); }

} // namespace vormelle::ui
