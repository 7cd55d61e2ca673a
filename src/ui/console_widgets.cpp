/*
 * Creates console widgets that already carry a named style, so callers can add them to layouts
 * without setting the property themselves. The widgets are built without a parent; adding them to
 * a layout gives them one.
 */
#include "ui/console_widgets.h"

#include "ui/console_style.h"
#include "ui/qt_text.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vormelle::ui {

QLabel* make_label(const QString& text, const char* style, bool wrap)
{
    auto* label = new QLabel(text);
    set_named_style(label, style);
    label->setWordWrap(wrap);
    return label;
}

QFrame* make_frame(const char* style)
{
    auto* frame = new QFrame;
    set_named_style(frame, style);
    return frame;
}

// Returns the card's inner layout, which already holds the title and a 6px gap, so the caller
// appends its rows below the title.
QVBoxLayout* sidebar_section(QVBoxLayout* into, const QString& title)
{
    auto* section = make_frame("SidebarCard.TFrame");
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);
    layout->addWidget(make_label(title, "CardTitle.TLabel"));
    layout->addSpacing(6);
    into->addWidget(section);
    return layout;
}

void write_text_box(QPlainTextEdit* box, const std::string& text)
{
    const QString value = qt(text);
    // Rewriting equal text would only move the operator's cursor.
    if (box->toPlainText() != value)
        box->setPlainText(value);
}

} // namespace vormelle::ui
