#include "ui/vormelle_ui.h"

#include "core/app/log_modules.h"
#include "show/show_controller.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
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
    if (event->type() != QEvent::KeyPress || m_closed || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto* receiver = static_cast<QWidget*>(watched);
    // Keys of message boxes, file dialogs and other programs' windows are theirs.
    if (!m_key_windows.contains(receiver->window()))
        return QMainWindow::eventFilter(watched, event);
    // A key is seen once per widget it propagates through: only its first receiver acts on it.
    if (QApplication::focusWidget() && receiver != QApplication::focusWidget())
        return QMainWindow::eventFilter(watched, event);
    return handle_key(static_cast<QKeyEvent*>(event));
}

bool VormelleUI::handle_key(QKeyEvent* event)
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
            // In a text box and window-wide alike: one commit, and the box never sees the key (no newline).
            return always([this] { commit_current_texts(); });
        case Qt::Key_S:
            return always([this, shift] { shift ? save_project_as() : save_project(); });
        case Qt::Key_F:
            if (shift)
                break;
            return always([this] { open_search_window(); });
        case Qt::Key_Z:
            if (shift)
                break;
            return always([this] {
                m_controller->undo();
                refresh_all();
            });
        case Qt::Key_Y:
            if (shift)
                break;
            return always([this] {
                m_controller->redo();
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
    if (letter_modifiers_ok) {
        switch (key) {
        case Qt::Key_B:
            return live_shortcut([this] { blackout_now(); });
        case Qt::Key_P:
            return live_shortcut([this] { pause_output(); });
        case Qt::Key_R:
            return live_shortcut([this] { resume_output(); });
        default:
            break;
        }
    }
    return false;
}

void VormelleUI::build_menubar()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu("File");
    // Menu items run their command directly (no "UI callback fired" line), each guarded like a button.
    auto item = [this](QMenu* menu, const QString& text, const std::function<void()>& action) {
        menu->addAction(text, this, [this, text, action] { run_command("Menu command failed", text, action); });
    };
    item(file, "New project", [this] { new_project(); });
    item(file, "Import document...", [this] { import_document(); });
    item(file, "Open project...", [this] { open_project(); });
    item(file, "Open last project", [this] { open_last_project(); });
    file->addSeparator();
    item(file, "Save", [this] { save_project(); });
    item(file, "Save as...", [this] { save_project_as(); });
    file->addSeparator();
    item(file, "Export CSV...", [this] { export_csv(); });
    item(file, "Export emergency TXT...", [this] { export_emergency_txt(); });
    item(file, "Export HTML...", [this] { export_html(); });
    item(file, "Import correction CSV...", [this] { import_correction_csv(); });
    file->addSeparator();
    item(file, "Exit", [this] { close(); });
    QMenu* setup = bar->addMenu("Setup");
    item(setup, "Setup center...", [this] {
        if (m_hooks.open_setup_center)
            m_hooks.open_setup_center("project");
        else
            set_live_message("Setup center is not available", MessageTone::danger);
    });
    // Until the setup center holds them, the checks and reports are reached from here.
    QMenu* tools = bar->addMenu("Tools");
    item(tools, "Search / Replace", [this] { open_search_window(); });
    tools->addSeparator();
    item(tools, "Preflight now", [this] { run_preflight_now(); });
    item(tools, "Project diagnostics", [this] { open_project_diagnostics(); });
    item(tools, "Show log", [this] { show_log_window(); });
    item(tools, "Copy low-level diagnostic report", [this] { copy_diagnostic_report(); });
    item(tools, "Import template docs", [this] { open_import_documentation(); });
    console_log()->debug("Menu bar built");
}

} // namespace vormelle::ui
