#pragma once

#include "core/revision/revision_report.h"
#include "ui/scrolling_dialog.h"

#include <functional>
#include <string>
#include <vector>

class QTreeWidget;
class QCheckBox;

namespace vormelle::ui {

// What a revised script would do to the show, read before it is applied: the counts on top, then one row per
// changed, moved, split, merged, added or removed slide with its old and new numbers and texts (the unchanged
// ones on request). "Apply" and "Save report..." are the console's, given as actions; "Cancel" closes.
class RevisionReportWindow final : public ScrollingDialog {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> apply;
        std::function<void()> save_report;
    };

    RevisionReportWindow(QWidget* parent, const std::string& document_name, const std::string& summary,
        std::vector<revision::RevisionRow> rows, Actions actions);

    QTreeWidget* table() const { return m_table; }
    QCheckBox* show_kept() const { return m_show_kept; }

private:
    void fill_table();

    std::vector<revision::RevisionRow> m_rows;
    QTreeWidget* m_table = nullptr;
    QCheckBox* m_show_kept = nullptr;
    Actions m_actions;
};

} // namespace vormelle::ui
