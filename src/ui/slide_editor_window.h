#pragma once

#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace vormelle::ui {

struct EditorRow;

// The slide editor's window: the table of every slide, the three edit boxes of the current slide and the editing
// buttons. It only lays widgets out and paints rows; the console (console_editor.cpp) fills it from the controller
// and carries out what its buttons and its table ask for. A non-modal child window of the console that stays above
// it; it deletes itself when closed.
class SlideEditorWindow : public QWidget {
    Q_OBJECT
public:
    // The console's commands behind the window's controls, by button text; `on_select` runs when the operator
    // selects a row.
    SlideEditorWindow(
        QWidget* console, const std::map<QString, std::function<void()>>& commands, std::function<void()> on_select);

    QTreeWidget* tree() const { return m_tree; }
    QLabel* title_label() const { return m_title; }
    // The editor's own status line: what the console refused or did for this window's last command.
    QLabel* status_label() const { return m_status; }
    QPlainTextEdit* source_box() const { return m_source; }
    QPlainTextEdit* translation_box() const { return m_translation; }
    QPlainTextEdit* secondary_box() const { return m_secondary; }
    // The button with this text; null when there is none.
    QPushButton* button(const QString& text) const;

    // Makes the table hold exactly these rows, in order, rewriting only the cells that changed; row ids are the
    // positions ("0", "1", ...) kept in each row's first column as data.
    void set_rows(const std::vector<EditorRow>& rows);
    // Selects the row of `index` and scrolls it into view without telling the console (the console itself moved
    // the selection). False when there is no such row.
    bool select_row(int index);

private:
    QTreeWidget* m_tree = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_status = nullptr;
    QPlainTextEdit* m_source = nullptr;
    QPlainTextEdit* m_translation = nullptr;
    QPlainTextEdit* m_secondary = nullptr;
    std::function<void()> m_on_select;
    bool m_selecting = false;
};

} // namespace vormelle::ui
