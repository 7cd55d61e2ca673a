#pragma once

#include "core/search/occurrences.h"
#include "core/search/search_pattern.h"
#include "ui/search_results.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableView;
class QTextEdit;

namespace vormelle {
class ShowController;
}

namespace vormelle::ui {

class ConsoleDialogs;
class SearchResultsModel;

// The search and replace window: finds the words and quoted phrases of a query in the slide originals and/or
// translation 1, previews each hit in its slide with every match highlighted, jumps to the slide, replaces one
// occurrence, every occurrence in a slide or all results, stores a text edited in the preview, and lists the pinned
// slides. Every change goes through the controller's search operations, so Live Lock and undo apply. The results
// are a snapshot of the show taken by the last search, rebuilt after each change made here. Non-modal; console
// thread only.
class SearchReplaceWindow final : public QWidget {
    Q_OBJECT
public:
    // `on_goto` runs after a jump to a slide (with its index), `on_updated` after every change; a failure of either
    // is logged and the window goes on.
    // `dialogs` asks before a replace of all results; it outlives the window.
    SearchReplaceWindow(std::shared_ptr<ShowController> controller, QWidget* parent,
        std::function<void(int slide_index)> on_goto, std::function<void()> on_updated, ConsoleDialogs& dialogs);
    ~SearchReplaceWindow() override;

    // Shows the window above the console, raised and active, with the keyboard focus in Find 50 ms later.
    void present();

    // ----- The operator's actions --------------------------------------------------------------------------------
    void run_search();
    void show_pins();
    void clear_results();
    void next_result();
    void go_to_selected();
    void replace_this_occurrence();
    void replace_in_this_slide();
    void replace_all_results();
    void apply_edited_slide();
    void select_row(int row);

    // ----- For tests ---------------------------------------------------------------------------------------------
    QLineEdit* find_field() const { return m_find; }
    QLineEdit* replace_field() const { return m_replace; }
    QTextEdit* preview() const { return m_preview; }
    QTableView* result_list() const { return m_list; }
    QCheckBox* option(const QString& text) const;
    QRadioButton* scope_choice(const QString& text) const;
    QPushButton* button(const QString& text) const;
    QString preview_title() const;
    // The line under the results that tells what the last change did, or why it did nothing.
    QString notice() const;
    const std::vector<SearchRow>& rows() const;
    std::optional<int> selected_row() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* build_top_band();
    QWidget* build_preview_panel();
    search::SearchOptions options() const;
    search::SearchScope scope() const;
    bool clean_spaces() const;
    const SearchRow* selected() const;
    // The selected row when it is a search result (not a pin).
    const SearchRow* selected_result() const;
    void set_rows(std::vector<SearchRow> rows, const std::string& title);
    void show_row(int row);
    void highlight(const SearchRow& row);
    void set_title(const QString& title);
    void changed();
    // Tells the operator what became of an edit at `found`, searching again when it changed the show or was stale.
    void report(search::FoundEdit result, const search::Occurrence& found, const char* what);
    void set_notice(const QString& text, bool warning);

    std::shared_ptr<ShowController> m_controller;
    std::function<void(int)> m_on_goto;
    std::function<void()> m_on_updated;
    ConsoleDialogs& m_dialogs;

    SearchResultsModel* m_model = nullptr;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_case = nullptr;
    QCheckBox* m_whole_word = nullptr;
    QCheckBox* m_regex = nullptr;
    QCheckBox* m_clean_spaces = nullptr;
    QCheckBox* m_edit_mode = nullptr;
    QButtonGroup* m_scope = nullptr;
    QTableView* m_list = nullptr;
    QLabel* m_title = nullptr;
    QTextEdit* m_preview = nullptr;
    QSplitter* m_split = nullptr;
    QLabel* m_notice = nullptr;
};

} // namespace vormelle::ui
