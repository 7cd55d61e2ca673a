// The console's side of the search window: one instance, raised when it is already open, whose jumps and changes
// repaint the console.
#include "ui/vormelle_ui.h"

#include "ui/search_window.h"

namespace vormelle::ui {

SearchReplaceWindow* VormelleUI::open_search_window()
{
    if (!m_search_window) {
        m_search_window = new SearchReplaceWindow(
            m_controller, this, [this](int) { refresh_all(); }, [this] { refresh_all(); }, *m_dialogs);
        m_search_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_search_window->present();
    return m_search_window;
}

SearchReplaceWindow* VormelleUI::search_window() const { return m_search_window; }

} // namespace vormelle::ui
