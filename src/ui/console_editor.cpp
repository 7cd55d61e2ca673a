// The console's slide commands, shared by the main window, the slide editor and the setup center: the split at the
// cursor, the per-slide size offset, the translation statuses and going to a slide by number.
#include "ui/qt_text.h"
#include "ui/vormelle_ui.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"
#include "show/show_controller.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>

namespace vormelle::ui {

void VormelleUI::split_at_cursor()
{
    const QString text = m_src_current->toPlainText();
    const int cursor = m_src_current->textCursor().position();
    // The controller counts characters (code points); Qt counts UTF-16 units. A cursor that cannot be placed in the
    // text splits in the middle.
    const long long offset
        = cursor >= 0 && cursor <= text.size() ? text.left(cursor).toUcs4().size() : text.toUcs4().size() / 2;
    m_controller->split_current_slide(nlohmann::json(offset));
    refresh_all();
}

void VormelleUI::adjust_current_slide_font(int delta)
{
    console_log()->info("UI callback fired: {}", "projection.current_slide_size.adjust");
    m_controller->adjust_current_slide_font_offset(delta);
    refresh_all();
}

void VormelleUI::reset_current_slide_size()
{
    m_controller->reset_current_slide_font_offset();
    refresh_all();
}

void VormelleUI::reset_all_slide_sizes()
{
    if (!m_controller->can_change_output_settings()) {
        refresh_all();
        return;
    }
    if (!m_dialogs->ask_yes_no(this, "Reset all slide sizes", "Reset every individual slide size offset to 0?"))
        return;
    m_controller->reset_all_slide_font_offsets();
    refresh_all();
}

void VormelleUI::validate_translation(bool secondary)
{
    m_controller->validate_current_translation(secondary ? TranslationSlot::secondary : TranslationSlot::primary);
    refresh_all();
}

void VormelleUI::toggle_translation_lock()
{
    ShowController& c = *m_controller;
    const auto current = static_cast<long long>(c.current_index());
    const bool locked = c.get_translation_status(current, TranslationSlot::primary) == "locked"
        || c.get_translation_status(current, TranslationSlot::secondary) == "locked";
    for (const TranslationSlot slot : { TranslationSlot::primary, TranslationSlot::secondary }) {
        if (locked)
            c.unlock_current_translation(slot);
        else
            c.lock_current_translation(slot);
    }
    refresh_all();
}

void VormelleUI::go_to_slide()
{
    if (m_controller->empty()) {
        set_live_message("No slides to go to", MessageTone::danger);
        return;
    }
    const auto count = static_cast<long long>(m_controller->slide_count());
    const auto answer = m_dialogs->ask_text(this, "Go to slide", QString("Slide number (1 - %1):").arg(count),
        QString::number(m_controller->current_index() + 1));
    if (!answer || answer->trimmed().isEmpty())
        return;
    bool ok = false;
    const long long number = answer->trimmed().toLongLong(&ok);
    if (!ok) {
        m_dialogs->error(this, "Go to slide", "Not a slide number: " + answer->trimmed());
        return;
    }
    go_to_slide_number(number);
}

void VormelleUI::go_to_slide_number(long long number)
{
    const auto count = static_cast<long long>(m_controller->slide_count());
    if (count == 0)
        return;
    m_controller->goto_index(std::clamp(number, 1LL, count) - 1);
    refresh_all();
}

void VormelleUI::go_to_upcoming_line(const QPoint& position)
{
    // Each line of the list is one slide, its number kept with the line when the list was written.
    const int slide = m_next_context->cursorForPosition(position).block().userState();
    if (slide < 0)
        return;
    console_log()->info("UI callback fired: {}", "live.goto_upcoming");
    m_controller->goto_index(slide);
    refresh_all();
}

} // namespace vormelle::ui
