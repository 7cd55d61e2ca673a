#include "ui/vormelle_ui.h"

#include "core/app/log_modules.h"
#include "ipc/window_messages.h"
#include "output/web_backend.h"
#include "show/show_controller.h"
#include "ui/osc_bridge.h"

#include <QSplitter>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace vormelle::ui {

namespace {

    const char* const pane_names[] = { "main_pane", "center_pane", "text_pane" };
} // namespace

nlohmann::ordered_json VormelleUI::pane_layout() const
{
    nlohmann::ordered_json layout = nlohmann::ordered_json::object();
    for (const char* name : pane_names) {
        const QSplitter* splitter = pane(name);
        if (!splitter || splitter->count() < 2) {
            console_log()->debug("Pane {} has no sash to read", name);
            continue;
        }
        // The first sash sits where the first pane ends, across the pane's direction.
        const int position = splitter->sizes().value(0);
        if (splitter->orientation() == Qt::Horizontal)
            layout[name] = { position, 0 };
        else
            layout[name] = { 0, position };
    }
    return layout;
}

void VormelleUI::restore_pane_layout(const nlohmann::json& layout)
{
    if (!layout.is_object())
        return;
    for (const char* name : pane_names) {
        const auto found = layout.find(name);
        if (found == layout.end() || !found->is_array() || found->size() < 2 || !(*found)[0].is_number()
            || !(*found)[1].is_number())
            continue;
        QSplitter* splitter = pane(name);
        if (!splitter || splitter->count() < 2)
            continue;
        const bool horizontal = splitter->orientation() == Qt::Horizontal;
        const int position = static_cast<int>((*found)[horizontal ? 0 : 1].get<double>());
        QList<int> sizes = splitter->sizes();
        int total = 0;
        for (const int size : sizes)
            total += size;
        if (position <= 0 || total <= 0) {
            console_log()->debug("Pane {} layout {} ignored", name, found->dump());
            continue;
        }
        sizes[0] = std::min(position, total);
        sizes[1] = std::max(total - sizes[0], 0);
        splitter->setSizes(sizes);
    }
}

bool VormelleUI::close_console()
{
    if (m_closed)
        return true;
    // Closing the console takes the projection down with it: during a show that must never follow a stray click,
    // whether or not the project is saved.
    if (m_controller->is_live_locked()) {
        const bool exit = m_dialogs->ask_yes_no(this, "Live show", "The show is live. Exit anyway?");
        if (m_closed)
            return true;
        if (!exit)
            return false;
    }
    if (m_controller->is_unsaved()) {
        const Answer answer = m_dialogs->ask_yes_no_cancel(this, "Unsaved changes", "Save changes before closing?");
        // A termination signal may have closed the console while the question was open.
        if (m_closed)
            return true;
        switch (answer) {
        case Answer::cancel:
            return false;
        case Answer::yes:
            if (!save_project())
                return false;
            break;
        case Answer::no:
            break;
        }
    }
    finish_close();
    return true;
}

void VormelleUI::close_on_signal(const char* signal_name)
{
    if (m_closed)
        return;
    console_log()->warn("{} received: closing the console", signal_name);
    // The operator cannot be asked: unsaved work goes to the autosave, which the next start offers to recover.
    if (m_controller->is_unsaved()) {
        try {
            if (const auto written = m_controller->autosave_project())
                console_log()->info("Unsaved show kept in the autosave {}", written->string());
        } catch (const std::exception& error) {
            console_log()->error("Autosave failed: {}", error.what());
        }
    }
    finish_close();
}

void VormelleUI::finish_close()
{
    m_osc->begin_close();
    // A translation job is stopped first: its request in flight ends within about a second, and its thread is gone
    // before the projection stops and the window (which its last task would reach) goes.
    try {
        if (m_controller->translation_jobs().active())
            console_log()->info("Cancelling the running translation before closing");
        m_controller->translation_jobs().cancel();
        m_controller->translation_jobs().wait();
    } catch (const std::exception& error) {
        console_log()->error("Could not stop the translation job: {}", error.what());
    }
    try {
        SettingsMap changes;
        changes["control_window_geometry"] = format_geometry({ width(), height(), x(), y() });
        changes["ui_pane_layout"] = pane_layout();
        changes["runtime_settings"] = m_controller->get_runtime_settings();
        const auto& path = m_controller->project_identity().current_project_path;
        const auto stored = m_settings->value("last_project", nlohmann::ordered_json());
        changes["last_project"] = path ? path->string() : stored.is_string() ? stored.get<std::string>() : "";
        for (const auto& [key, value] : changes.items())
            (*m_settings)[key] = value;
        update_settings(changes);
    } catch (const std::exception& error) {
        console_log()->error("Could not save app settings: {}", error.what());
    }

    m_osc->stop();

    try {
        m_controller->quit_projection_window();
    } catch (const std::exception& error) {
        console_log()->error("Could not send shutdown command from UI: {}", error.what());
    }

    if (m_on_close) {
        try {
            m_on_close();
        } catch (const std::exception& error) {
            console_log()->error("on_close failed: {}", error.what());
        }
    }

    try {
        m_controller->stop_web_server();
    } catch (const std::exception& error) {
        console_log()->error("Could not stop the web server: {}", error.what());
    }

    m_closed = true;
    m_tick_timer->stop();
    hide();
    emit console_closed();
}

} // namespace vormelle::ui
