#include "ui/console_header.h"

#include "show/show_controller.h"
#include "ui/console_style.h"
#include "ui/console_text.h"
#include "ui/qt_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace vormelle::ui {

ConsoleHeader::ConsoleHeader(const ButtonMaker& make_button, const Actions& actions)
{
    auto* header = make_frame("TFrame");
    header->setObjectName("header");
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);

    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    m_project_name = make_label("No project", "Muted.TLabel");
    m_slide_title = make_label("Slide 0 / 0", "Title.TLabel");
    // A long project name is cut, never widening the header into its buttons.
    m_project_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_slide_title->setMinimumWidth(m_slide_title->fontMetrics().horizontalAdvance("Slide 00000 / 00000"));
    names->addWidget(m_project_name);
    names->addWidget(m_slide_title);
    layout->addLayout(names, 1);

    auto* live = new QHBoxLayout;
    live->setSpacing(2);
    m_live_lock = make_label("EDIT MODE", "Ok.TLabel");
    m_output = make_label("Output LIVE", "Muted.TLabel");
    live->addWidget(m_live_lock);
    live->addSpacing(8);
    live->addWidget(m_output);
    live->addSpacing(8);
    // The buttons are packed against the right edge at their full size: whatever the labels to their left and the
    // messages below say, a click lands where it landed before.
    const std::array<QPushButton*, 6> buttons {
        make_button("LIVE LOCK", "Lock.TButton", "live.toggle_live_lock", actions.toggle_live_lock),
        make_button("Prev", "TButton", "live.prev_slide", actions.prev_slide),
        make_button("Next", "LiveNext.TButton", "live.next_slide", actions.next_slide),
        make_button("Pause", "TButton", "live.pause", actions.pause),
        make_button("Resume", "TButton", "live.resume", actions.resume),
        make_button("PANIC BLACK", "Danger.TButton", "live.panic_black", actions.panic_black),
    };
    for (QPushButton* button : buttons) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        live->addWidget(button);
        m_buttons[button->objectName().toStdString()] = button;
    }
    layout->addLayout(live);
    rows->addLayout(layout);

    // Status and refusal messages have a line of their own under the buttons; a long one is cut at the window's
    // edge (its whole text in the tooltip) and never takes width from anything.
    m_status = make_label("", "Muted.TLabel");
    m_status->setObjectName("flag_label");
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_status->setMinimumHeight(m_status->fontMetrics().height());
    rows->addWidget(m_status);
    m_widget = header;
}

void ConsoleHeader::fix_button_widths()
{
    // Each header button is as wide as its widest label (LIVE LOCK reads "UNLOCK LIVE" under the lock), measured
    // with the window's style sheet, so no label change moves a button or cuts its text.
    const std::pair<const char*, std::vector<QString>> buttons[] = {
        { "live.toggle_live_lock", { "LIVE LOCK", "UNLOCK LIVE" } },
        { "live.prev_slide", { "Prev" } },
        { "live.next_slide", { "Next" } },
        { "live.pause", { "Pause" } },
        { "live.resume", { "Resume" } },
        { "live.panic_black", { "PANIC BLACK" } },
    };
    for (const auto& [name, labels] : buttons) {
        QPushButton* button = m_buttons.at(name);
        button->ensurePolished();
        const QString shown = button->text();
        int width = 0;
        for (const QString& label : labels) {
            button->setText(label);
            width = std::max(width, button->sizeHint().width());
        }
        button->setText(shown);
        button->setFixedWidth(width);
    }
}

void ConsoleHeader::refresh(const ShowController& controller, const QString& project_title)
{
    const std::size_t count = controller.slide_count();
    if (count == 0) {
        m_slide_title->setText("0 / 0");
        // The colour stays as the last message left it.
        m_status->setText("No project loaded");
    } else {
        const std::size_t index = std::min(controller.current_index(), count - 1);
        m_slide_title->setText(QString("Slide %1 / %2").arg(index + 1).arg(count));
    }

    const bool locked = controller.is_live_locked();
    m_live_lock->setText(locked ? "LIVE LOCKED" : "EDIT MODE");
    set_named_style(m_live_lock, locked ? "Danger.TLabel" : "Ok.TLabel");
    m_buttons.at("live.toggle_live_lock")->setText(locked ? "UNLOCK LIVE" : "LIVE LOCK");

    const OutputState output = controller.output_state();
    m_output->setText(qt("Output " + output_label(output)));
    const bool alarming
        = output == OutputState::error || output == OutputState::blackout || output == OutputState::panic_black;
    set_named_style(m_output, alarming ? "Danger.TLabel" : "Muted.TLabel");

    m_project_name->setText(project_title);
}

void ConsoleHeader::show_message(const QString& text, const QString& sheet)
{
    m_status->setText(text);
    // The line is cut at the window's edge; the whole message stays readable under the pointer.
    m_status->setToolTip(text);
    // Re-polishing a label costs more than comparing its sheet; most repaints keep the tone.
    if (m_status->styleSheet() != sheet)
        m_status->setStyleSheet(sheet);
}

} // namespace vormelle::ui
