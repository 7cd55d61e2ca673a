#pragma once

#include "core/preflight/preflight.h"
#include "ui/scrolling_dialog.h"

#include <functional>
#include <optional>

class QTreeWidget;

namespace vormelle::ui {

// Whether a preflight report window offers to lock the show anyway (when it was opened on the way to Live Lock).
enum class LockOffer { none, offered };

// The preflight report: one row per issue (slide number, size, short stable id, problems), and the footer buttons
// "Go to selected", "Auto-fit impacted", "Lock anyway" (only with the offer) and "Close". The window shows and
// selects; what the buttons do is the console's, given as actions.
class PreflightReportWindow final : public ScrollingDialog {
    Q_OBJECT
public:
    struct Actions {
        // With the slide index of the chosen row; by the button, or by a double-click on a row unless
        // `double_click_only_selects` says that the show is live.
        std::function<void(int slide_index)> go_to;
        std::function<bool()> double_click_only_selects;
        std::function<void()> auto_fit;
        std::function<void()> lock_anyway;
    };

    PreflightReportWindow(QWidget* parent, const preflight::PreflightReport& report, LockOffer offer, Actions actions);

    QTreeWidget* table() const { return m_table; }
    // The slide index of the selected row; nothing without a selection.
    std::optional<int> selected_slide() const;

private:
    void build_table(const preflight::PreflightReport& report);

    QTreeWidget* m_table = nullptr;
    Actions m_actions;
};

} // namespace vormelle::ui
