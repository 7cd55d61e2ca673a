// The console's slide editor and the slide commands it shares with the main window: committing the boxes, the split
// at the cursor, the per-slide size offset, the translation statuses and going to a slide by number.
#include "ui/qt_text.h"
#include "ui/vormelle_ui.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"
#include "show/show_controller.h"
#include "ui/slide_editor_rows.h"
#include "ui/slide_editor_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>

namespace vormelle::ui {

SlideEditorWindow* VormelleUI::open_slide_editor()
{
    if (m_editor) {
        m_editor->show();
        m_editor->raise();
        m_editor->activateWindow();
        return m_editor;
    }
    auto edit = [this](const std::function<void()>& action) {
        return [this, action] {
            action();
            refresh_all();
        };
    };
    ShowController& c = *m_controller;
    const std::map<QString, std::function<void()>> commands {
        { "Prev", [this] { editor_step(-1); } },
        { "Next", [this] { editor_step(1); } },
        { "Go to selected", [this] { editor_go_to_selected(); } },
        { "Save edit", [this] { commit_editor_current(); } },
        { "Save current slide", [this] { commit_editor_current(); } },
        { "Add slide", edit([&c] { c.add_empty_slide(); }) },
        { "Insert BLACK", edit([&c] { c.insert_black_slide_after(); }) },
        { "Pin / unpin", edit([&c] { c.toggle_pin(); }) },
        { "Validate T1", [this] { validate_translation(false); } },
        { "Validate T2", [this] { validate_translation(true); } },
        { "Lock / unlock", [this] { toggle_translation_lock(); } },
        { "Delete current", [this] { delete_slide(); } },
        { "Translate missing 1", [this] { translate_missing(); } },
        { "Translate missing 2", [this] { translate_missing_secondary(); } },
        { "Cancel translation", [this] { cancel_translation_job(); } },
    };
    m_editor = new SlideEditorWindow(this, commands, [this] { on_editor_tree_select(); });
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    register_key_window(m_editor);
    connect(m_editor, &QObject::destroyed, this,
        [this, window = static_cast<QWidget*>(m_editor)] { m_key_windows.erase(window); });
    refresh_editor();
    m_editor->show();
    m_editor->raise();
    m_editor->activateWindow();
    return m_editor;
}

SlideEditorWindow* VormelleUI::slide_editor() const { return m_editor; }

void VormelleUI::refresh_editor()
{
    if (!m_editor)
        return;
    ShowController& c = *m_controller;
    // Browsing belongs to Live Lock: in edit mode the editor follows the show again.
    if (!c.is_live_locked())
        m_editor_browse.reset();
    const std::size_t count = c.slide_count();
    const std::size_t current = count == 0 ? 0 : std::min(c.current_index(), count - 1);
    std::vector<EditorRow> rows;
    rows.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
        rows.push_back(editor_row(c, index, current));
    m_editor->set_rows(rows);
    const std::size_t shown = editor_shown_index();
    if (count > 0 && !m_editor->select_row(static_cast<int>(shown)))
        console_log()->debug("Could not keep slide {} visible in tree", shown);

    std::string title = editor_title(c);
    if (count > 0 && shown != current)
        title += " | browsing " + std::to_string(shown + 1) + " (Go to selected shows it)";
    m_editor->title_label()->setText(qt(title));
    const auto position = static_cast<long long>(shown);
    write_text_box(m_editor->source_box(), count == 0 ? std::string() : c.subtitle(position));
    write_text_box(m_editor->translation_box(), count == 0 ? std::string() : c.get_translation(position));
    write_text_box(m_editor->secondary_box(), count == 0 ? std::string() : c.get_secondary_translation(position));

    const ShowSettings& settings = c.settings();
    const std::string fg = color_hex(settings.ui_current_fg);
    const bool locked = c.is_live_locked();
    const std::pair<QPlainTextEdit*, const RgbColor*> boxes[] = {
        { m_editor->source_box(), &settings.ui_original_bg },
        { m_editor->translation_box(), &settings.ui_translation_bg },
        { m_editor->secondary_box(), &settings.ui_secondary_bg },
    };
    for (const auto& [box, background] : boxes) {
        const QString sheet
            = QString("QPlainTextEdit { background: %1; color: %2; }").arg(qt(color_hex(*background)), qt(fg));
        if (box->styleSheet() != sheet)
            box->setStyleSheet(sheet);
        // Read-only under Live Lock but still a box the operator may click into: its keys (End, Home, Page Down)
        // stay its own there, and Escape hands them back to the show.
        box->setReadOnly(locked);
    }
}

void VormelleUI::on_editor_tree_select()
{
    if (!m_editor)
        return;
    const QList<QTreeWidgetItem*> selected = m_editor->tree()->selectedItems();
    if (selected.isEmpty())
        return;
    bool ok = false;
    const long long position = selected.front()->data(0, Qt::UserRole).toString().toLongLong(&ok);
    if (!ok || m_controller->empty())
        return;
    if (m_controller->is_live_locked()) {
        // During the show a row (a click, or End, Home, Page Down in the table) is only looked at: the audience's
        // slide changes through the show controls and "Go to selected" alone.
        m_editor_browse = static_cast<std::size_t>(std::max(position, 0LL));
        refresh_editor();
        return;
    }
    if (position == static_cast<long long>(m_controller->current_index()))
        return;
    commit_editor_current(true);
    m_controller->goto_index(position);
    refresh_all();
}

std::size_t VormelleUI::editor_shown_index() const
{
    const std::size_t count = m_controller->slide_count();
    if (count == 0)
        return 0;
    const std::size_t current = std::min(m_controller->current_index(), count - 1);
    if (!m_controller->is_live_locked() || !m_editor_browse)
        return current;
    return std::min(*m_editor_browse, count - 1);
}

void VormelleUI::editor_step(int step)
{
    if (!m_controller->is_live_locked()) {
        step < 0 ? prev_slide() : next_slide();
        return;
    }
    const std::size_t count = m_controller->slide_count();
    if (count == 0)
        return;
    const std::size_t shown = editor_shown_index();
    m_editor_browse = step < 0 ? (shown == 0 ? 0 : shown - 1) : std::min(shown + 1, count - 1);
    refresh_editor();
}

void VormelleUI::editor_go_to_selected()
{
    if (!m_editor || m_controller->empty())
        return;
    // The selected row is the browsed slide under Live Lock and the current slide otherwise.
    const auto target = static_cast<long long>(editor_shown_index());
    console_log()->info("UI callback fired: {}", "editor.go_to_selected");
    m_controller->goto_index(target);
    m_editor_browse.reset();
    refresh_all();
}

void VormelleUI::commit_editor_current(bool silent)
{
    if (!m_editor || m_controller->empty())
        return;
    try {
        m_controller->update_current_texts(m_editor->source_box()->toPlainText().toStdString(),
            m_editor->translation_box()->toPlainText().toStdString(),
            m_editor->secondary_box()->toPlainText().toStdString());
    } catch (const std::exception& error) {
        console_log()->error("Could not save slide editor fields: {}", error.what());
        if (!silent)
            m_dialogs->error(m_editor, "Slide editor", qt(std::string(error.what())));
    }
    refresh_all();
}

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
