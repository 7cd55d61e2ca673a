/*
 * Shows the revision report dialog: a title with the document name, the summary, a table of
 * revision rows, a box that includes unchanged rows, a note and the footer buttons. The rows are
 * moved in and kept, so fill_table rebuilds the table from them whenever the box is toggled. Apply
 * runs the apply action when it is set and then accepts; Save report leaves the window open;
 * Cancel rejects.
 */
#include "ui/revision_report_window.h"

#include "ui/qt_text.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace vormelle::ui {

namespace {

    // A heading and a starting width in pixels; the last column stretches to fill the rest.
    struct RevisionColumn {
        const char* heading;
        int width;
    };
    constexpr std::array<RevisionColumn, 5> revision_columns { {
        { "Change", 80 },
        { "Old", 60 },
        { "New", 60 },
        { "Old text", 330 },
        { "New text", 330 },
    } };

    // Several old numbers, as {4, 5}, give "4+5"; an empty list gives an empty cell.
    QString numbers(const std::vector<std::size_t>& values)
    {
        QStringList shown;
        for (const auto value : values)
            shown << QString::number(value);
        return shown.join("+");
    }

    // Line breaks as the slide separates them, on one row.
    QString one_line(const std::string& text)
    {
        QString shown = qt(text);
        // Example: "a\nb" becomes "a / b"; the tooltips keep the real breaks.
        shown.replace('\n', " / ");
        return shown;
    }

} // namespace

RevisionReportWindow::RevisionReportWindow(QWidget* parent, const std::string& document_name,
    const std::string& summary, std::vector<revision::RevisionRow> rows, Actions actions)
    : ScrollingDialog(parent, "Update from revised script", QSize(980, 600), QSize(720, 420))
    , m_rows(std::move(rows))
    , m_actions(std::move(actions))
{
    add_body_label("Update from " + qt(document_name), "Title.TLabel");
    add_body_label(qt(summary), "Muted.TLabel");
    m_table = new QTreeWidget;
    m_table->setObjectName("revision_rows");
    m_table->setColumnCount(static_cast<int>(revision_columns.size()));
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList headings;
    for (const RevisionColumn& column : revision_columns)
        headings << column.heading;
    m_table->setHeaderLabels(headings);
    m_table->header()->setStretchLastSection(true);
    for (int i = 0; i < static_cast<int>(revision_columns.size()); ++i)
        m_table->setColumnWidth(i, revision_columns[static_cast<std::size_t>(i)].width);
    m_table->setMinimumHeight(300);
    // Stretch factor 1 gives the table the spare height of the body.
    body()->addWidget(m_table, 1);
    m_show_kept = new QCheckBox("Show unchanged slides");
    body()->addWidget(m_show_kept);
    // Each toggle rebuilds the whole table from the kept rows.
    connect(m_show_kept, &QCheckBox::toggled, this, [this] { fill_table(); });
    add_body_label("Unchanged slides keep their translations, statuses, pins, sizes and comments. Changed, split "
                   "and merged slides keep their translations marked \"to review\". Added slides come in empty. "
                   "Apply is one step of Undo.",
        "Muted.TLabel", 900);
    // The first fill runs with the box unchecked, so unchanged rows start hidden.
    fill_table();

    connect(add_footer_button("Save report..."), &QPushButton::clicked, this, [this] {
        if (m_actions.save_report)
            m_actions.save_report();
    });
    connect(add_footer_button("Apply", "Accent.TButton"), &QPushButton::clicked, this, [this] {
        if (m_actions.apply)
            m_actions.apply();
        // The window accepts after Apply whether or not an apply action was given.
        accept();
    });
    connect(add_footer_button("Cancel"), &QPushButton::clicked, this, &QDialog::reject);
}

void RevisionReportWindow::fill_table()
{
    // Clearing first keeps a rebuild from adding the rows a second time.
    m_table->clear();
    const bool with_kept = m_show_kept->isChecked();
    for (const auto& row : m_rows) {
        // Only rows whose change is exactly "kept" are hidden.
        if (row.change == "kept" && !with_kept)
            continue;
        auto* item = new QTreeWidgetItem(QStringList { qt(row.change), numbers(row.old_numbers),
            row.new_number ? QString::number(*row.new_number) : QString(), one_line(row.old_text),
            one_line(row.new_text) });
        // The tooltips hold the full texts with their line breaks.
        item->setToolTip(3, qt(row.old_text));
        item->setToolTip(4, qt(row.new_text));
        m_table->addTopLevelItem(item);
    }
}

} // namespace vormelle::ui
