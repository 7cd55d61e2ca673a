#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>

namespace vormelle {
class ShowController;
} // namespace vormelle

namespace vormelle::ui {

class ConsoleDialogs;
class SlideEditorWindow;
class VormelleUI;

// The slide editor's presenter: opens its one window, fills it from the controller at every repaint and carries
// out its commands. In edit mode selecting a row is live navigation; under Live Lock the table and the editor's
// Prev/Next only browse (the editor shows the browsed slide), and "Go to selected" is the one control of the window
// that moves the live slide. Runs on the console thread.
class SlideEditorPresenter : public QObject {
public:
    SlideEditorPresenter(VormelleUI& console, ShowController& controller, ConsoleDialogs& dialogs);
    ~SlideEditorPresenter() override;
    SlideEditorPresenter(const SlideEditorPresenter&) = delete;
    SlideEditorPresenter& operator=(const SlideEditorPresenter&) = delete;

    // Opens the editor, or raises the one already open.
    SlideEditorWindow* open();
    // The open editor; null while none is open.
    SlideEditorWindow* window() const;
    // Fills the open editor from the controller.
    void refresh();
    // A row selected by the operator: the editor's boxes are stored into the current slide, then the show goes to
    // the row's slide (live navigation). The current row, or no row, does nothing. Under Live Lock the row is only
    // browsed: the editor shows it and the show stays where it is.
    void on_tree_select();
    // The editor's "Prev" and "Next": live navigation in edit mode; under Live Lock they only move the editor's own
    // selection (browsing), which leaves the audience's slide alone.
    void step(int step);
    // "Go to selected": the one editor control that changes the live slide under Live Lock.
    void go_to_selected();
    // The slide the editor shows: the browsed one under Live Lock, else the current slide.
    std::size_t shown_index() const;
    // Stores the editor's three boxes into the current slide; a failure is logged and, unless silent, shown.
    void commit_current(bool silent = false);
    // The editor's status line says what the console's says (`text` in the colour of `sheet`), so a refusal shows
    // where the action was made; a running translation job's progress (`job`, in `job_sheet`) takes it while it
    // runs.
    void show_status(const QString& text, const QString& sheet, const std::string& job, const QString& job_sheet);

private:
    VormelleUI& m_console;
    ShowController& m_controller;
    ConsoleDialogs& m_dialogs;
    QPointer<SlideEditorWindow> m_window;
    // The slide the editor browses under Live Lock; nothing while it follows the show.
    std::optional<std::size_t> m_browse;
};

} // namespace vormelle::ui
