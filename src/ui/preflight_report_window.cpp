/*
 * Builds the modal preflight report dialog: a title, the count line, a single-selection table with
 * one row per issue, a note, and footer buttons wired to the caller's actions. Each row keeps its
 * slide index in the user role of column 0, and both "Go to selected" (through selected_slide) and
 * a double-click read it back from there. Column widths and minimums come from one table, and a
 * resize handler holds each column at its own minimum because the header keeps only one. Every
 * action is checked before it is called, so an empty Actions gives a window that only shows and
 * closes.
 */
#include "ui/preflight_report_window.h"
#include "ui/qt_text.h"

#include "ui/preflight_text.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace vormelle::ui {

namespace {

    // One column's heading, its starting width in pixels, the least width a drag may leave it, and
    // whether its header and cells are centred.
    struct Column {
        const char* heading;
        int width;
        int minimum;
        bool centred;
    };
    // The last column takes whatever width the window gives beyond the others.
    constexpr std::array<Column, 4> columns { {
        { "Slide", 70, 60, true },
        { "Size", 70, 60, true },
        { "Stable ID", 160, 120, false },
        { "Problem", 430, 250, false },
    } };
    // The table's fixed height fits this many rows; a longer report scrolls inside it.
    constexpr int visible_rows = 10;
    constexpr int note_wrap_width = 720;
} // namespace

PreflightReportWindow::PreflightReportWindow(
    QWidget* parent, const preflight::PreflightReport& report, LockOffer offer, Actions actions)
    : ScrollingDialog(parent, "Preflight report", QSize(820, 520), QSize(680, 420))
    , m_actions(std::move(actions))
{
    add_body_label("Preflight report", "Title.TLabel");
    add_body_label(qt(preflight_count_line(report)), "Muted.TLabel");
    build_table(report);
    add_body_label("Double-click a row to go to the slide (under Live Lock: select it, then Go to selected). Auto-fit "
                   "only changes the offset of listed slides.",
        "Muted.TLabel", note_wrap_width);
    body()->addStretch(1);

    // Does nothing without a selected row or without a go_to action.
    auto go_to_selected = [this] {
        if (const auto slide = selected_slide(); slide && m_actions.go_to)
            m_actions.go_to(*slide);
    };
    connect(add_footer_button("Go to selected"), &QPushButton::clicked, this, go_to_selected);
    connect(add_footer_button("Auto-fit impacted", "Accent.TButton"), &QPushButton::clicked, this, [this] {
        if (m_actions.auto_fit)
            m_actions.auto_fit();
    });
    // "Lock anyway" exists only when the window was opened on the way to Live Lock.
    if (offer == LockOffer::offered) {
        connect(add_footer_button("Lock anyway", "Danger.TButton"), &QPushButton::clicked, this, [this] {
            if (m_actions.lock_anyway)
                m_actions.lock_anyway();
        });
    }
    // Close rejects the dialog and runs no action.
    connect(add_footer_button("Close"), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_table, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // During a show only "Go to selected" puts a slide on the audience's screen.
        if (m_actions.double_click_only_selects && m_actions.double_click_only_selects())
            return;
        // The index comes from the user role set in build_table, not from the slide number shown
        // in the cell.
        if (item && m_actions.go_to)
            m_actions.go_to(item->data(0, Qt::UserRole).toInt());
    });
    setModal(true);
}

void PreflightReportWindow::build_table(const preflight::PreflightReport& report)
{
    m_table = new QTreeWidget;
    m_table->setObjectName("preflight_issues");
    m_table->setColumnCount(static_cast<int>(columns.size()));
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QStringList headings;
    for (const Column& column : columns)
        headings << column.heading;
    m_table->setHeaderLabels(headings);

    QHeaderView* header = m_table->header();
    header->setStretchLastSection(true);
    header->setSectionsMovable(false);
    // The smallest of the column minimums (60, the first column's) becomes the header's own floor;
    // the resize handler below raises the two text columns to their wider ones.
    header->setMinimumSectionSize(columns[0].minimum);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        m_table->setColumnWidth(i, columns[static_cast<std::size_t>(i)].width);
        if (columns[static_cast<std::size_t>(i)].centred)
            m_table->headerItem()->setTextAlignment(i, Qt::AlignCenter);
    }
    // The header knows one minimum for all sections; the wider minimums of the text columns are kept here.
    connect(header, &QHeaderView::sectionResized, m_table, [this](int index, int, int size) {
        if (index < 0 || index >= static_cast<int>(columns.size()))
            return;
        const int minimum = columns[static_cast<std::size_t>(index)].minimum;
        // Example: a drag of "Problem" to 200 px is pushed back to 250; resizeSection fires
        // sectionResized again with 250, which passes, so the handler does not loop.
        if (size < minimum)
            m_table->header()->resizeSection(index, minimum);
    });

    for (const preflight::PreflightIssue& issue : report.issues) {
        auto* item = new QTreeWidgetItem(
            QStringList { QString::number(issue.slide_number()), QString::number(issue.effective_font_size),
                qt(short_stable_id(issue.stable_id)), qt(preflight_problem_text(issue)) });
        // The cell shows slide_number(); the index the actions need is stored beside it.
        item->setData(0, Qt::UserRole, issue.slide_index);
        for (int i = 0; i < static_cast<int>(columns.size()); ++i)
            if (columns[static_cast<std::size_t>(i)].centred)
                item->setTextAlignment(i, Qt::AlignCenter);
        m_table->addTopLevelItem(item);
    }

    // The first row's hint, or the font height plus 8 when that is larger; on an empty report
    // sizeHintForRow gives -1, so the font-based value decides.
    const int row_height = std::max(m_table->sizeHintForRow(0), m_table->fontMetrics().height() + 8);
    // Example: a 24 px header, 22 px rows and a 1 px frame give 24 + 220 + 2 = 246 px.
    m_table->setFixedHeight(header->sizeHint().height() + visible_rows * row_height + 2 * m_table->frameWidth());
    body()->addWidget(m_table);
}

std::optional<int> PreflightReportWindow::selected_slide() const
{
    // Single selection leaves at most one item, so front() is the chosen row.
    const auto selected = m_table->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.front()->data(0, Qt::UserRole).toInt();
}

} // namespace vormelle::ui
