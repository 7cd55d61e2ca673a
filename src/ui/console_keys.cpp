#include "ui/vormelle_ui.h"

#include "core/app/log_modules.h"
#include "show/show_settings.h"
#include "show/slide_editing.h"
#include "ui/slide_editor_presenter.h"
#include "ui/slide_editor_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vormelle::ui {

namespace {

    bool is_typing_widget(const QWidget* widget)
    {
        return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
            || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
            || qobject_cast<const QComboBox*>(widget);
    }

    // Modifiers that change what a key means; the keypad flag does not (arrows may carry it).
    Qt::KeyboardModifiers meaningful(Qt::KeyboardModifiers modifiers)
    {
        return modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    }
} // namespace

bool VormelleUI::typing_focus() const { return is_typing_widget(QApplication::focusWidget()); }

bool VormelleUI::live_shortcut(const std::function<void()>& action)
{
    if (typing_focus())
        return false;
    run_command("Live shortcut failed", "Live shortcut", action);
    return true;
}

bool VormelleUI::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && !m_closed && m_next_context
        && watched == m_next_context->viewport()) {
        const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
        run_command("Go to upcoming slide failed", "Go to slide", [this, position] { go_to_upcoming_line(position); });
        return true;
    }
    if (event->type() != QEvent::KeyPress || m_closed || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto* receiver = static_cast<QWidget*>(watched);
    const KeyScope scope = key_scope(receiver->window());
    if (scope == KeyScope::none)
        return QMainWindow::eventFilter(watched, event);
    // A key is seen once per widget it propagates through: only its first receiver acts on it.
    if (QApplication::focusWidget() && receiver != QApplication::focusWidget())
        return QMainWindow::eventFilter(watched, event);
    if (scope == KeyScope::show_keys)
        return handle_show_key(static_cast<QKeyEvent*>(event));
    return handle_key(static_cast<QKeyEvent*>(event), receiver);
}

VormelleUI::KeyScope VormelleUI::key_scope(QWidget* window) const
{
    // Menus and drop-down lists use the arrows themselves.
    if (!window || window->windowType() == Qt::Popup)
        return KeyScope::none;
    if (m_key_windows.contains(window))
        return KeyScope::all;
    // A question, message, file or text dialog answers its own Return, Escape and typing; the keys that step the
    // show and black it out still reach the show, so no box left open on the console takes the show away.
    if (qobject_cast<QDialog*>(window))
        return KeyScope::show_keys;
    // Any other window of the console (the search window, a report) follows the console's keys.
    for (QWidget* parent = window->parentWidget(); parent; parent = parent->parentWidget())
        if (parent == this)
            return KeyScope::all;
    return KeyScope::none;
}

bool VormelleUI::handle_show_key(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = meaningful(event->modifiers());
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    const bool plain = modifiers == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Space:
        return plain && live_shortcut([this] { next_slide(); });
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Left:
        return plain && live_shortcut([this] { prev_slide(); });
    default:
        return output_letter_key(event->key());
    }
}

bool VormelleUI::output_letter_key(int key)
{
    switch (key) {
    case Qt::Key_B:
        return live_shortcut([this] { blackout_now(); });
    case Qt::Key_P:
        return live_shortcut([this] { pause_output(); });
    case Qt::Key_R:
        return live_shortcut([this] { resume_output(); });
    default:
        return false;
    }
}

bool VormelleUI::handle_key(QKeyEvent* event, QWidget* receiver)
{
    const Qt::KeyboardModifiers modifiers = meaningful(event->modifiers());
    const int key = event->key();

    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        const bool shift = modifiers.testFlag(Qt::ShiftModifier);
        auto always = [this](const std::function<void()>& action) {
            run_command("Shortcut failed", "Shortcut", action);
            return true;
        };
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // In a text box and window-wide alike: one commit, and the box never sees the key (no newline). In the
            // slide editor it commits the editor's boxes.
            if (m_editor->window() && receiver->window() == m_editor->window())
                return always([this] { m_editor->commit_current(); });
            return always([this] { commit_current_texts(); });
        case Qt::Key_G:
            // Navigation, so allowed under Live Lock; a number is asked for, so no stray key moves the show far.
            if (shift)
                break;
            return always([this] { go_to_slide(); });
        case Qt::Key_S:
            return always([this, shift] { shift ? save_project_as() : save_project(); });
        case Qt::Key_O:
        case Qt::Key_I:
        case Qt::Key_N:
        case Qt::Key_Q:
            if (shift)
                break;
            // The file commands ask their own questions (Live Lock, unsaved show), as the menu items do.
            return always([this, key] {
                if (key == Qt::Key_O)
                    open_project();
                else if (key == Qt::Key_I)
                    import_document();
                else if (key == Qt::Key_N)
                    new_project();
                else
                    close();
            });
        case Qt::Key_F:
            if (shift)
                break;
            return always([this] { open_search_window(); });
        case Qt::Key_Z:
            if (shift)
                break;
            return always([this] {
                slide_editing().undo();
                refresh_all();
            });
        case Qt::Key_Y:
            if (shift)
                break;
            return always([this] {
                slide_editing().redo();
                refresh_all();
            });
        default:
            break;
        }
        return false;
    }

    const bool letter_modifiers_ok = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
    if (modifiers == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Down:
        case Qt::Key_PageDown:
        case Qt::Key_Right:
        case Qt::Key_Space:
            return live_shortcut([this] { next_slide(); });
        case Qt::Key_Up:
        case Qt::Key_PageUp:
        case Qt::Key_Left:
            return live_shortcut([this] { prev_slide(); });
        case Qt::Key_Escape:
            // The first Escape leaves a text box or field (its text stays as typed), so the show keys act again;
            // the next one sends the current slide again.
            if (typing_focus()) {
                QApplication::focusWidget()->clearFocus();
                return true;
            }
            return live_shortcut([this] { send_current_safe(); });
        case Qt::Key_Delete:
            return live_shortcut([this] { delete_slide(); });
        case Qt::Key_Backspace:
            // Swallowed outside a typing widget, so it cannot reach a button or go back anywhere.
            return !typing_focus();
        default:
            break;
        }
    }
    return letter_modifiers_ok && output_letter_key(key);
}

void VormelleUI::build_menubar()
{
    QMenuBar* bar = menuBar();
    // Menu items run their command directly (no "UI callback fired" line), each guarded like a button. A key after
    // the tab is only shown: the keys themselves are handled by the console's key filter, so that the typing-focus
    // rule holds for them as well.
    auto item = [this](QMenu* menu, const QString& text, const std::function<void()>& action, const QString& key = {}) {
        return menu->addAction(key.isEmpty() ? text : text + "\t" + key, this,
            [this, text, action] { run_command("Menu command failed", text, action); });
    };

    QMenu* file = bar->addMenu("File");
    item(
        file, "New project", [this] { new_project(); }, "Ctrl+N");
    item(
        file, "Import document...", [this] { import_document(); }, "Ctrl+I");
    item(
        file, "Open project...", [this] { open_project(); }, "Ctrl+O");
    item(file, "Open last project", [this] { open_last_project(); });
    QMenu* recent = file->addMenu("Recent projects");
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fill_recent_projects_menu(recent); });
    fill_recent_projects_menu(recent);
    file->addSeparator();
    item(
        file, "Save", [this] { save_project(); }, "Ctrl+S");
    item(
        file, "Save as...", [this] { save_project_as(); }, "Ctrl+Shift+S");
    file->addSeparator();
    item(file, "Export CSV...", [this] { export_csv(); });
    item(file, "Export emergency TXT...", [this] { export_emergency_txt(); });
    item(file, "Export HTML...", [this] { export_html(); });
    item(file, "Import correction CSV...", [this] { import_correction_csv(); });
    item(file, "Update from revised script...", [this] { update_from_revised_script(); });
    file->addSeparator();
    item(
        file, "Exit", [this] { close(); }, "Ctrl+Q");

    QMenu* setup = bar->addMenu("Setup");
    item(setup, "Setup center...", [this] { open_setup_center_at("project"); });

    QMenu* slides = bar->addMenu("Slides");
    item(slides, "Slide / translation editor...", [this] { m_editor->open(); });
    item(
        slides, "Go to slide...", [this] { go_to_slide(); }, "Ctrl+G");
    item(
        slides, "Next slide", [this] { next_slide(); }, "Right / Down / Space");
    item(
        slides, "Previous slide", [this] { prev_slide(); }, "Left / Up");
    slides->addSeparator();
    item(
        slides, "Save slide", [this] { commit_current_texts(); }, "Ctrl+Enter");
    item(slides, "Split at cursor", [this] { split_at_cursor(); });
    item(
        slides, "Undo",
        [this] {
            slide_editing().undo();
            refresh_all();
        },
        "Ctrl+Z");
    item(
        slides, "Redo",
        [this] {
            slide_editing().redo();
            refresh_all();
        },
        "Ctrl+Y");
    item(
        slides, "Delete current slide", [this] { delete_slide(); }, "Delete");
    slides->addSeparator();
    item(slides, "Slide size +1", [this] { adjust_current_slide_font(1); });
    item(slides, "Slide size -1", [this] { adjust_current_slide_font(-1); });
    item(slides, "Reset slide size", [this] { reset_current_slide_size(); });
    item(slides, "Reset all slide sizes...", [this] { reset_all_slide_sizes(); });
    slides->addSeparator();
    item(slides, "Validate T1", [this] { validate_translation(false); });
    item(slides, "Validate T2", [this] { validate_translation(true); });
    item(slides, "Lock / unlock translations", [this] { toggle_translation_lock(); });
    item(slides, "Translate missing 1", [this] { translate_missing(); });
    item(slides, "Translate missing 2", [this] { translate_missing_secondary(); });
    item(slides, "Cancel translation", [this] { cancel_translation_job(); });

    QMenu* output = bar->addMenu("Output");
    item(
        output, "Pause output", [this] { pause_output(); }, "P");
    item(
        output, "Resume output", [this] { resume_output(); }, "R");
    item(
        output, "Send current slide again", [this] { send_current_safe(); }, "Escape");
    item(
        output, "Panic black", [this] { blackout_now(); }, "B");
    item(output, "Blackout", [this] { blackout_output(); });
    output->addSeparator();
    item(output, "Select window backend", [this] { select_window_backend(); });
    item(output, "Start window backend", [this] { start_window_backend(); });
    item(output, "Start web projection", [this] { start_web_projection(); });
    item(output, "Open web projection", [this] { open_web_projection(); });
    item(output, "Stop output backend", [this] { stop_output_backend(); });
    output->addSeparator();
    item(output, "Web server settings...", [this] { open_web_server_settings(); });
    item(output, "Start audience server", [this] { start_audience_server(); });
    QAction* audience = output->addAction("Audience Mode");
    audience->setCheckable(true);
    connect(output, &QMenu::aboutToShow, audience,
        [this, audience] { audience->setChecked(show_settings().audience_mode_enabled); });
    connect(audience, &QAction::triggered, this, [this](bool on) {
        run_command("Menu command failed", "Audience Mode", [this, on] { set_audience_mode(on); });
    });
    item(output, "Open audience link", [this] { open_web_audience_link(); });
    item(output, "Copy audience link", [this] { copy_web_audience_link(); });
    item(output, "Save audience QR code...", [this] { create_web_audience_qr(); });
    output->addSeparator();
    item(output, "Preview re-split...", [this] { preview_resplit(); });
    item(output, "Font scale...", [this] { edit_font_scale(); });
    item(output, "Ratio: reset (1.0 x 1.0)", [this] { reset_ratio(); });
    item(output, "Ratio: LED wide (1.2 x 0.95)", [this] { led_wide_preset(); });
    item(output, "Ratio: compact vertical (1.0 x 0.82)", [this] { compact_vertical_preset(); });

    // The checks and reports, also in the setup center's action columns, a menu away during a show.
    QMenu* tools = bar->addMenu("Tools");
    item(
        tools, "Search / Replace", [this] { open_search_window(); }, "Ctrl+F");
    tools->addSeparator();
    item(tools, "Preflight now", [this] { run_preflight_now(); });
    item(tools, "Project diagnostics", [this] { open_project_diagnostics(); });
    item(tools, "Show log", [this] { show_log_window(); });
    item(tools, "Copy low-level diagnostic report", [this] { copy_diagnostic_report(); });
    item(tools, "Import template docs", [this] { open_import_documentation(); });

    QMenu* help = bar->addMenu("Help");
    item(help, "Keyboard shortcuts", [this] { show_keyboard_shortcuts(); });
    console_log()->debug("Menu bar built");
}

} // namespace vormelle::ui
