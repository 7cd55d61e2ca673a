#include "ui/scrolling_dialog.h"

#include "ui/console_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vormelle::ui {

namespace {
    constexpr int footer_gap = 12;
}

ScrollingDialog::ScrollingDialog(QWidget* parent, const QString& title, QSize size, QSize minimum, int padding)
    : QDialog(parent)
{
    setWindowTitle(title);
    setSizeGripEnabled(true);
    resize(size);
    setMinimumSize(minimum);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(padding, padding, padding, padding);
    outer->setSpacing(footer_gap);

    auto* content = new QFrame;
    set_named_style(content, "TFrame");
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(8);

    // Resizable content keeps the body exactly as wide as the visible area; only the height scrolls, and the
    // wheel scrolls it as it does any scroll area.
    auto* scroll = new QScrollArea;
    scroll->setObjectName("dialog_body");
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    set_named_style(scroll, "TFrame");
    outer->addWidget(scroll, 1);

    m_footer = new QHBoxLayout;
    m_footer->setSpacing(8);
    // Buttons line up from the left, in the order they are added, before this stretch.
    m_footer->addStretch(1);
    outer->addLayout(m_footer);
}

QPushButton* ScrollingDialog::add_footer_button(const QString& text, const char* style)
{
    auto* button = new QPushButton(text);
    set_named_style(button, style);
    // Return in a report window must not press whichever button happens to be the default.
    button->setAutoDefault(false);
    m_footer->insertWidget(m_footer->count() - 1, button);
    return button;
}

QPushButton* ScrollingDialog::footer_button(const QString& text) const
{
    for (auto* button : findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

void ScrollingDialog::add_body_label(const QString& text, const char* style, int wrap_width)
{
    auto* label = new QLabel(text);
    set_named_style(label, style);
    if (wrap_width > 0) {
        label->setWordWrap(true);
        label->setMaximumWidth(wrap_width);
    }
    m_body->addWidget(label);
}

} // namespace vormelle::ui
